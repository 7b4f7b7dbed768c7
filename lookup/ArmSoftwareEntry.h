#pragma once
// Where the arm software says where its working folder is, and where in that folder it
// names a part.
namespace brevon {

// In HKEY_LOCAL_MACHINE.
inline constexpr wchar_t kArmSoftwareKey[] = L"Software\\Tarvik\\Orvanis\\2.2\\General";
inline constexpr wchar_t kArmSoftwareDirectoryValue[] = L"Directory";
inline constexpr wchar_t kArmDataFolder[] = L"\\Armdata";
inline constexpr wchar_t kPartChangeFileName[] = L"\\Brevon.txt";

}  // namespace brevon

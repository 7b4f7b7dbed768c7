#pragma once
// The parts of the test prefix that the add-in reads and writes: the arm software's registry
// entry, the per-user part-directory setting, and files. Failures here fail the test at once
// (gtest fatal failures), so call them through ASSERT_NO_FATAL_FAILURE where it matters.
#include <string>
#include <string_view>

#include "platform/Registry.h"

namespace brevon::integration {

// Where the arm software keeps its data, and the part-change file the add-in finds there.
inline constexpr wchar_t kArmFolder[] = L"C:\\Arm";
inline constexpr wchar_t kArmdataFolder[] = L"C:\\Arm\\Armdata";
inline constexpr wchar_t kBvnPath[] = L"C:\\Arm\\Armdata\\Brevon.txt";
inline constexpr wchar_t kPartsFolder[] = L"C:\\Parts";
inline constexpr wchar_t kDefaultPartsFolder[] = L"C:\\Ruza\\Parts\\";

// HKLM\Software\Tarvik\Orvanis\2.2\General, value "Directory" (REG_SZ), in the registry view
// that a 32-bit or a 64-bit program of the arm software writes (32-bit Windows has one view);
// removed from both.
void SetArmDirectory(const std::wstring& folder, RegistryView view = RegistryView::Bits32);
void RemoveArmKey();

// HKCU\Software\VB and VBA Program Settings\DI4300BrevonAddIn\General, value "PartDirectory";
// testing::StoredPartDirectory() reads it back.
void SetPartDirectorySetting(const std::wstring& folder);
void RemovePartDirectorySetting();

// Makes the folder and every missing folder above it.
void MakeFolder(const std::wstring& path);
// Makes `folder`\`part`\`part`.pwi with some content.
void MakePartDocument(const std::wstring& folder, const std::wstring& part);
// Removes the folder with everything in it, read-only files included; nothing when absent.
void RemoveTree(const std::wstring& path);

bool FileExists(const std::wstring& path);
void SetReadOnly(const std::wstring& path, bool readOnly);

// The line the arm software writes: five characters of prefix, the part name, CR LF.
std::string PartChangeLine(std::string_view part);
// Writes the whole file as the arm software does: created or emptied, written, closed.
void WriteWholeFile(const std::wstring& path, std::string_view content);
// Adds to the end of an existing file, as a writer completing its line does.
void AppendToFile(const std::wstring& path, std::string_view content);

}  // namespace brevon::integration

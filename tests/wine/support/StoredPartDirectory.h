#pragma once
// The add-in's per-user part-directory setting where the platform's settings store keeps it,
// read past the add-in to see what it left there.
#include <optional>
#include <string>

namespace brevon::testing {

// Under HKEY_CURRENT_USER: the application's key, and its section with the value.
inline constexpr wchar_t kSettingsApplicationKey[] =
    L"Software\\VB and VBA Program Settings\\DI4300BrevonAddIn";
inline constexpr wchar_t kSettingsSectionKey[] =
    L"Software\\VB and VBA Program Settings\\DI4300BrevonAddIn\\General";
inline constexpr wchar_t kPartDirectoryValue[] = L"PartDirectory";

// The stored text; nothing when no text is stored.
std::optional<std::wstring> StoredPartDirectory();

}  // namespace brevon::testing

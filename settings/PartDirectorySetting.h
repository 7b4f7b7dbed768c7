#pragma once
// Where the parts directory is kept in the per-user settings store.
#include <string>

#include "platform/SettingsStore.h"

namespace brevon {

inline constexpr wchar_t kAppTitle[] = L"DI4300BrevonAddIn";
inline constexpr wchar_t kSettingSection[] = L"General";
inline constexpr wchar_t kSettingKey[] = L"PartDirectory";
inline constexpr wchar_t kDefaultPartDirectory[] = L"C:\\Ruza\\Parts\\";

std::wstring LoadPartDirectory(SettingsStore& settings);
void SavePartDirectory(SettingsStore& settings, const std::wstring& folder);

}  // namespace brevon

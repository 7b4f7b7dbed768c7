#include "settings/PartDirectorySetting.h"

namespace brevon {

std::wstring LoadPartDirectory(SettingsStore& settings) {
    return settings.GetSetting(kAppTitle, kSettingSection, kSettingKey, kDefaultPartDirectory);
}

void SavePartDirectory(SettingsStore& settings, const std::wstring& folder) {
    settings.SaveSetting(kAppTitle, kSettingSection, kSettingKey, folder);
}

}  // namespace brevon

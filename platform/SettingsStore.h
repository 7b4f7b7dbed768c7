#pragma once
// The runtime's per-user store of application settings: application name, section, key.
#include <string>

namespace brevon {

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    virtual std::wstring GetSetting(const std::wstring& appName, const std::wstring& section,
                                    const std::wstring& key, const std::wstring& defaultValue) = 0;
    virtual void SaveSetting(const std::wstring& appName, const std::wstring& section,
                             const std::wstring& key, const std::wstring& value) = 0;
};

}  // namespace brevon

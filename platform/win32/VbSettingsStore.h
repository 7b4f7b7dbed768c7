#pragma once
// The runtime's per-user application settings (GetSetting / SaveSetting), kept under
// HKEY_CURRENT_USER\Software\VB and VBA Program Settings\<app>\<section>, value <key>.
#include <windows.h>

#include "platform/SettingsStore.h"

namespace brevon::win32 {

class VbSettingsStore final : public SettingsStore {
  public:
    // The current user's store; another user's loaded profile (HKEY_USERS\<sid>) for a
    // program that reads every user's setting.
    explicit VbSettingsStore(HKEY userRoot = HKEY_CURRENT_USER) noexcept : userRoot_(userRoot) {}

    // The default when the value is missing, not a string, or cannot be read.
    std::wstring GetSetting(const std::wstring& appName, const std::wstring& section,
                            const std::wstring& key, const std::wstring& defaultValue) override;
    // Creates the keys as needed; a failure is thrown as HRESULT_FROM_WIN32 of the status.
    void SaveSetting(const std::wstring& appName, const std::wstring& section,
                     const std::wstring& key, const std::wstring& value) override;

  private:
    HKEY userRoot_;
};

}  // namespace brevon::win32

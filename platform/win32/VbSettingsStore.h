#pragma once
// The runtime's per-user application settings (GetSetting / SaveSetting), kept under
// HKEY_CURRENT_USER\Software\VB and VBA Program Settings\<app>\<section>, value <key>.
#include <windows.h>

#include <optional>
#include <string>

#include "platform/SettingsStore.h"

namespace brevon::win32 {

// A value of the store as it is kept, whatever its type.
struct StoredSetting {
    DWORD type = REG_NONE;
    // The text of a setting of the store's type, without its terminating zero.
    std::wstring text;
};

class VbSettingsStore final : public SettingsStore {
  public:
    // The current user's store; another user's loaded profile (HKEY_USERS\<sid>) for a
    // program that reads every user's setting.
    explicit VbSettingsStore(HKEY userRoot = HKEY_CURRENT_USER) noexcept : userRoot_(userRoot) {}

    // The default when the value is missing, not of the setting type, or cannot be read.
    std::wstring GetSetting(const std::wstring& appName, const std::wstring& section,
                            const std::wstring& key, const std::wstring& defaultValue) override;
    // Creates the keys as needed; a failure is thrown as HRESULT_FROM_WIN32 of the status.
    void SaveSetting(const std::wstring& appName, const std::wstring& section,
                     const std::wstring& key, const std::wstring& value) override;

    // The value as kept; nothing when it, its key or a name is missing or it cannot be read.
    std::optional<StoredSetting> Find(const std::wstring& appName, const std::wstring& section,
                                      const std::wstring& key);

    // The key of a section, under the user's root.
    static std::wstring SectionPath(const std::wstring& appName, const std::wstring& section);
    // Only a plain string (REG_SZ) is a setting; a value of any other type reads as missing.
    static constexpr bool IsSettingType(DWORD type) noexcept { return type == REG_SZ; }

  private:
    HKEY userRoot_;
};

}  // namespace brevon::win32

#include "platform/win32/VbSettingsStore.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Failure.h"
#include "platform/win32/RegistryValueRead.h"
#include "platform/win32/com/Unique.h"
#include "platform/win32/com/Win32Status.h"

namespace brevon::win32 {

namespace {

constexpr wchar_t kStoreRoot[] = L"Software\\VB and VBA Program Settings\\";

// An empty name, or one with a zero in it, names no value of the store.
bool IsName(const std::wstring& text) {
    return !text.empty() && text.find(L'\0') == std::wstring::npos;
}

}  // namespace

std::wstring VbSettingsStore::SectionPath(const std::wstring& appName,
                                          const std::wstring& section) {
    return kStoreRoot + appName + L"\\" + section;
}

std::optional<StoredSetting> VbSettingsStore::Find(const std::wstring& appName,
                                                   const std::wstring& section,
                                                   const std::wstring& key) {
    if (!IsName(appName) || !IsName(section) || !IsName(key)) return std::nullopt;
    UniqueKey sectionKey;
    if (RegOpenKeyExW(userRoot_, SectionPath(appName, section).c_str(), 0, KEY_QUERY_VALUE,
                      sectionKey.Put()) != ERROR_SUCCESS)
        return std::nullopt;
    std::vector<wchar_t> buffer;
    const RegistryValueRead read =
        ReadRegistryValueInto(buffer, L'\0', [&](BYTE* data, DWORD* size, DWORD* type) {
            return RegQueryValueExW(sectionKey.Get(), key.c_str(), nullptr, type, data, size);
        });
    if (read.status != ERROR_SUCCESS) return std::nullopt;
    StoredSetting stored{read.type, {}};
    if (IsSettingType(read.type)) {
        std::size_t length = std::min<std::size_t>(read.size / sizeof(wchar_t), buffer.size());
        if (length > 0 && buffer[length - 1] == L'\0') --length;
        stored.text.assign(buffer.data(), length);
    }
    return stored;
}

std::wstring VbSettingsStore::GetSetting(const std::wstring& appName, const std::wstring& section,
                                         const std::wstring& key,
                                         const std::wstring& defaultValue) {
    const std::optional<StoredSetting> stored = Find(appName, section, key);
    if (!stored || !IsSettingType(stored->type)) return defaultValue;
    return stored->text;
}

void VbSettingsStore::SaveSetting(const std::wstring& appName, const std::wstring& section,
                                  const std::wstring& key, const std::wstring& value) {
    if (!IsName(appName) || !IsName(section) || !IsName(key)) Fail(kInvalidArgument);
    UniqueKey sectionKey;
    CheckWin32(RegCreateKeyExW(userRoot_, SectionPath(appName, section).c_str(), 0, nullptr,
                               REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, sectionKey.Put(),
                               nullptr));
    // Stored with its terminating zero, as the runtime does.
    const auto size = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    CheckWin32(RegSetValueExW(sectionKey.Get(), key.c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(value.c_str()), size));
}

}  // namespace brevon::win32

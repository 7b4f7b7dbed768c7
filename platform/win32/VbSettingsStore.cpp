#include "platform/win32/VbSettingsStore.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Failure.h"
#include "platform/win32/com/Unique.h"
#include "platform/win32/com/Win32Status.h"

namespace brevon::win32 {

namespace {

constexpr wchar_t kStoreRoot[] = L"Software\\VB and VBA Program Settings\\";

// An empty name, or one with a zero in it, names no value of the store.
bool IsName(const std::wstring& text) {
    return !text.empty() && text.find(L'\0') == std::wstring::npos;
}

std::wstring SectionPath(const std::wstring& appName, const std::wstring& section) {
    return kStoreRoot + appName + L"\\" + section;
}

}  // namespace

std::wstring VbSettingsStore::GetSetting(const std::wstring& appName, const std::wstring& section,
                                         const std::wstring& key,
                                         const std::wstring& defaultValue) {
    if (!IsName(appName) || !IsName(section) || !IsName(key)) return defaultValue;
    UniqueKey sectionKey;
    if (RegOpenKeyExW(userRoot_, SectionPath(appName, section).c_str(), 0, KEY_QUERY_VALUE,
                      sectionKey.Put()) != ERROR_SUCCESS)
        return defaultValue;
    DWORD type = 0;
    DWORD size = 0;
    LSTATUS status =
        RegQueryValueExW(sectionKey.Get(), key.c_str(), nullptr, &type, nullptr, &size);
    std::vector<wchar_t> buffer;
    // The value may change between the two calls; ask again with the size it now needs.
    for (int attempt = 0; attempt < 8 && status == ERROR_SUCCESS && type == REG_SZ; ++attempt) {
        buffer.assign(size / sizeof(wchar_t) + 1, L'\0');
        size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        status = RegQueryValueExW(sectionKey.Get(), key.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(buffer.data()), &size);
        if (status != ERROR_MORE_DATA) break;
        status = ERROR_SUCCESS;
    }
    if (status != ERROR_SUCCESS || type != REG_SZ) return defaultValue;
    std::size_t length = std::min<std::size_t>(size / sizeof(wchar_t), buffer.size());
    if (length > 0 && buffer[length - 1] == L'\0') --length;
    return std::wstring(buffer.data(), length);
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

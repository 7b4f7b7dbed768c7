#include "RegistryText.h"

#include "platform/win32/com/Unique.h"

namespace brevon::test {

bool ClassesKeyExists(const std::wstring& path) {
    win32::UniqueKey key;
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Put()) == ERROR_SUCCESS;
}

std::optional<std::wstring> ClassesText(const std::wstring& path, const std::wstring& name) {
    wchar_t text[1024] = {};
    DWORD size = sizeof text;
    if (RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), name.empty() ? nullptr : name.c_str(),
                     RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(text);
}

}  // namespace brevon::test

#include "tests/wine/support/StoredPartDirectory.h"

#include <windows.h>

namespace brevon::testing {

std::optional<std::wstring> StoredPartDirectory() {
    wchar_t text[1024] = {};
    DWORD size = sizeof text;
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsSectionKey, kPartDirectoryValue, RRF_RT_REG_SZ,
                     nullptr, text, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(text);
}

}  // namespace brevon::testing

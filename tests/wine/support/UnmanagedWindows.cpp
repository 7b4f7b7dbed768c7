#include "tests/wine/support/UnmanagedWindows.h"

#include <windows.h>

#include "platform/win32/com/Unique.h"

namespace brevon::testing {

void UseUnmanagedWindows() {
    win32::UniqueKey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, key.Put(), nullptr) != ERROR_SUCCESS) {
        return;
    }
    static constexpr wchar_t kNo[] = L"N";
    RegSetValueExW(key.Get(), L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(kNo),
                   sizeof(kNo));
}

}  // namespace brevon::testing

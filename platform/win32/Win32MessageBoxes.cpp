#include "platform/win32/Win32MessageBoxes.h"

#include <windows.h>

#include "core/Failure.h"

namespace brevon::win32 {

void Win32MessageBoxes::Show(const std::wstring& text, const std::wstring& title,
                             MessageIcon icon) {
    const UINT style =
        MB_OK | (icon == MessageIcon::Information ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
    SetLastError(ERROR_SUCCESS);
    if (MessageBoxW(GetActiveWindow(), text.c_str(), title.c_str(), style) == 0) {
        const DWORD error = GetLastError();
        if (error != ERROR_SUCCESS) Fail(HRESULT_FROM_WIN32(error));
    }
}

}  // namespace brevon::win32

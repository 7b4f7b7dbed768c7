#pragma once
// Win32 functions that answer an error code instead of an HRESULT, checked the same way.
#include <windows.h>

#include "core/Failure.h"

namespace brevon::win32 {

// Throws at once when a registry function (or another that answers an error code) failed.
inline void CheckWin32(LSTATUS status, SourcePlace raisedAt = SourcePlace::Here()) {
    if (status != ERROR_SUCCESS) Fail(HRESULT_FROM_WIN32(static_cast<DWORD>(status)), raisedAt);
}

// The failure that the calling thread's last error names.
[[noreturn]] inline void FailWithLastError(SourcePlace raisedAt = SourcePlace::Here()) {
    const DWORD error = GetLastError();
    Fail(error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error), raisedAt);
}

}  // namespace brevon::win32

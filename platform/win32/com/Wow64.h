#pragma once
// Whether this 32-bit process runs in 64-bit Windows' 32-bit layer (WOW64), where the registry
// keeps a 64-bit view beside the process's own and 64-bit programs cannot load its modules.
#include <windows.h>

namespace brevon::win32 {

inline bool RunsInThe32BitLayer() {
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

}  // namespace brevon::win32

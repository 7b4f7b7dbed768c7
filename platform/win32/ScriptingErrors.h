#pragma once
// The scripting runtime's errors as statuses (FACILITY_CONTROL and the runtime's error number),
// as the scripting file-system object reports them and our own file-system object repeats them.
#include <windows.h>

#include "core/Failure.h"

namespace brevon::win32 {

inline constexpr Status kScriptingFileNotFound = static_cast<Status>(0x800A0035u);      // 53
inline constexpr Status kScriptingFileExists = static_cast<Status>(0x800A003Au);        // 58
inline constexpr Status kScriptingEndOfFile = static_cast<Status>(0x800A003Eu);         // 62
inline constexpr Status kScriptingPermissionDenied = static_cast<Status>(0x800A0046u);  // 70
inline constexpr Status kScriptingPathNotFound = static_cast<Status>(0x800A004Cu);      // 76

// The status the scripting object gives for a system error; those it does not name are E_FAIL.
constexpr Status ScriptingStatusOf(DWORD error) noexcept {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return kScriptingFileNotFound;
        case ERROR_PATH_NOT_FOUND:
            return kScriptingPathNotFound;
        case ERROR_ACCESS_DENIED:
            return kScriptingPermissionDenied;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return kScriptingFileExists;
        default:
            return kFail;
    }
}

}  // namespace brevon::win32

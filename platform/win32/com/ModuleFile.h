#pragma once
// The file a loaded module (or the program itself) was loaded from.
#include <windows.h>

#include <string>

#include "platform/win32/com/Win32Status.h"

namespace brevon::win32 {

// Full path of `module`'s file; the program's own for null. Throws brevon::Failure.
inline std::wstring ModuleFileName(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) FailWithLastError();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);  // truncated
    }
}

// The folder that holds the file at `path`, without a trailing separator; a root keeps its
// separator ("C:\"). Empty for a bare name.
inline std::wstring FolderOfFile(const std::wstring& path) {
    const std::wstring::size_type separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return {};
    if (separator == 2 && path[1] == L':') return path.substr(0, 3);
    return path.substr(0, separator);
}

}  // namespace brevon::win32

#include "platform/win32/Win32FullPath.h"

#include <windows.h>

#include <string>

namespace brevon::win32 {

std::optional<std::wstring> Win32FullPaths::FullPath(const std::wstring& path) {
    // The platform would read the text only up to a zero, and resolve another path.
    if (path.empty() || path.size() > kLongestPath || path.find(L'\0') != std::wstring::npos) {
        return std::nullopt;
    }
    std::wstring full(MAX_PATH, L'\0');
    // The current directory may change between two calls: ask again while it grows.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD length =
            GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return std::nullopt;
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.assign(length, L'\0');  // the size asked for counts the terminating zero
    }
    return std::nullopt;
}

}  // namespace brevon::win32

namespace brevon {

FullPaths& PlatformFullPaths() {
    static win32::Win32FullPaths fullPaths;
    return fullPaths;
}

}  // namespace brevon

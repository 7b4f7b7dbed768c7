#pragma once
// Bytes of a code page as text: the station's ANSI code page is how a part-change file is read
// (the scripting object's ANSI mode does the same), how the registry's ANSI values and the
// debugger output's lines come. All the bytes at once, so that no multi-byte character is
// split; zero bytes stay characters of their own.
#include <windows.h>

#include <string>
#include <string_view>

namespace brevon::win32 {

std::wstring TextOfCodePageBytes(std::string_view bytes, UINT codePage);

inline std::wstring TextOfAnsiBytes(std::string_view bytes) {
    return TextOfCodePageBytes(bytes, CP_ACP);
}

}  // namespace brevon::win32

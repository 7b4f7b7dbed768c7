#pragma once
// Bytes in the station's ANSI code page as text: how a part-change file is read (the scripting
// object's ANSI mode does the same) and how the debugger output hands over its lines. Zero
// bytes stay characters of their own.
#include <string>
#include <string_view>

namespace brevon::win32 {

std::wstring TextOfAnsiBytes(std::string_view bytes);

}  // namespace brevon::win32

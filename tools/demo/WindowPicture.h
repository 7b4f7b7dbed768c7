#pragma once
// A PNG file of a window as the screen shows it. The calling thread must have COM initialised.
#include <windows.h>

#include <string>

namespace brevon::demo {

// Throws brevon::Failure.
void SaveWindowPicture(HWND window, const std::wstring& path);

}  // namespace brevon::demo

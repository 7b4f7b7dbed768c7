#pragma once
// A status code as a person can look it up: "0x80040154, Class not registered".
#include <windows.h>

#include <string>

namespace brevon::check {

std::wstring StatusText(HRESULT status);

}  // namespace brevon::check

#pragma once
// A path given on a test program's command line, as Windows programs under Wine name it.
#include <string>

namespace brevon::testing {

// A Unix path as Wine's Z: drive names it; a Windows path stays as it is.
std::wstring WindowsPath(std::wstring path);

}  // namespace brevon::testing

#include "tests/wine/support/WindowsPath.h"

namespace brevon::testing {

std::wstring WindowsPath(std::wstring path) {
    if (path.empty() || path.front() != L'/') return path;
    for (wchar_t& character : path) {
        if (character == L'/') character = L'\\';
    }
    return L"Z:" + path;
}

}  // namespace brevon::testing

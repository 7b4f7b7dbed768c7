#include "tests/wine/support/HexStatus.h"

#include <cstdio>
#include <cwchar>

namespace brevon::testing {

std::string HexStatus(long status) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(status));
    return text;
}

std::wstring WideHexStatus(long status) {
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(status));
    return text;
}

}  // namespace brevon::testing

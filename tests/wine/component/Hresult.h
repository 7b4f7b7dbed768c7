#pragma once
// Status codes printed as hexadecimal in failure messages.
#include <windows.h>

#include <cstdio>
#include <string>

namespace brevon::test {

inline std::string Hex(HRESULT status) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(status));
    return text;
}

}  // namespace brevon::test

// EXPECT_HR(expected, call): compares status codes and prints both in hexadecimal.
#define EXPECT_HR(expected, actual) \
    EXPECT_EQ(::brevon::test::Hex(expected), ::brevon::test::Hex(actual))
#define ASSERT_HR(expected, actual) \
    ASSERT_EQ(::brevon::test::Hex(expected), ::brevon::test::Hex(actual))

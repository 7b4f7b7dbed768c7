#pragma once
// Numbers as text, written by hand: the formatted-output functions would add a quarter to the
// module's size, and a failure report must not need memory.
#include <cstdint>

namespace brevon {

// "0x" and eight upper-case hexadecimal digits, as a status is shown.
struct HexDigits {
    explicit HexDigits(std::uint32_t value) noexcept {
        for (int index = 9; index >= 2; --index, value >>= 4)
            text[index] = "0123456789ABCDEF"[value & 0xF];
    }
    char text[11] = "0x";
};

// The decimal digits of a number, as a line of source is shown.
struct DecimalDigits {
    explicit DecimalDigits(unsigned value) noexcept {
        do {
            digits[--start] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0 && start > 0);
    }
    const char* Text() const noexcept { return digits + start; }

  private:
    char digits[11] = {};
    int start = 10;
};

}  // namespace brevon

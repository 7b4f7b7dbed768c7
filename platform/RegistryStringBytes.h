#pragma once
// What a read of a registry value leaves behind, taken as the bytes of a plain string.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace brevon {

inline constexpr std::uint32_t kPlainStringType = 1;  // REG_SZ

// The string's bytes in the system code page, from `buffer` as a read filled it and the
// outcome, type and size that the read reported: nothing when the read failed or the value is
// of another type. The size counts the terminating zero, which some writers leave out; it may
// also claim more than the buffer holds, and only the buffer is taken. The string ends at its
// first zero: a path holding one would be read only up to it by every platform call.
inline std::optional<std::string_view> PlainStringBytes(std::string_view buffer, bool succeeded,
                                                        std::uint32_t type, std::uint32_t size) {
    if (!succeeded || type != kPlainStringType) return std::nullopt;
    const std::string_view bytes = buffer.substr(0, std::min<std::size_t>(size, buffer.size()));
    return bytes.substr(0, bytes.find('\0'));
}

}  // namespace brevon

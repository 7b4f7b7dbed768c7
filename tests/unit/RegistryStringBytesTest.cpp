#include "platform/RegistryStringBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brevon {
namespace {

using namespace std::string_view_literals;

TEST(PlainStringBytes, TheStringAsTheReadLeftItAndNothingBeyond) {
    const std::string full = "D:\\Arm" + std::string(1, '\0') + std::string(248, ' ');  // 255
    const struct {
        const char* what;
        std::string_view buffer;
        bool succeeded;
        std::uint32_t type;
        std::uint32_t size;
        std::optional<std::string_view> bytes;
    } cases[] = {
        {"with its terminating zero", full, true, 1, 7, "D:\\Arm"sv},
        {"without one", "D:\\Arm   "sv, true, 1, 6, "D:\\Arm"sv},
        {"trailing backslash kept", "D:\\Arm\\\0  "sv, true, 1, 8, "D:\\Arm\\"sv},
        {"empty string", "\0    "sv, true, 1, 1, ""sv},
        {"size 0", "     "sv, true, 1, 0, ""sv},
        {"size beyond the buffer", "D:\\Arm"sv, true, 1, 4000, "D:\\Arm"sv},
        {"a zero inside ends the string", "D:\\Arm\0junk\0 "sv, true, 1, 12, "D:\\Arm"sv},
        {"a zero first", "\0D:\\Arm\0"sv, true, 1, 8, ""sv},
        {"the read failed", full, false, 1, 7, std::nullopt},
        {"expandable string", full, true, 2, 7, std::nullopt},
        {"no type", full, true, 0, 7, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlainStringBytes(c.buffer, c.succeeded, c.type, c.size), c.bytes);
    }
}

}  // namespace
}  // namespace brevon

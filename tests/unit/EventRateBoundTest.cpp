// The events' bound: a flood of one failure writes one event a minute, and the next one after
// the minute tells how many were left out; another failure, or another status, is not held up.
#include <gtest/gtest.h>

#include "catalogue/EventRateBound.h"

namespace brevon::catalogue {
namespace {

constexpr std::uint32_t kDeleteDenied = 0xC0000064u;
constexpr std::uint32_t kDenied = 0x80070005u;

TEST(EventRateBoundTest, AFloodIsOneEventThenTheCountOfWhatWasLeftOut) {
    EventRateBound bound;
    EXPECT_EQ(bound.Admit(kDeleteDenied, kDenied, 1'000), 0u);
    for (std::uint64_t at = 1'001; at < 1'000 + EventRateBound::kWindowMilliseconds; at += 100)
        EXPECT_FALSE(bound.Admit(kDeleteDenied, kDenied, at)) << at;
    // 600 left out between the first and the end of its minute.
    EXPECT_EQ(bound.Admit(kDeleteDenied, kDenied, 1'000 + EventRateBound::kWindowMilliseconds),
              600u);
    EXPECT_FALSE(bound.Admit(kDeleteDenied, kDenied, 61'001));
    EXPECT_EQ(bound.Admit(kDeleteDenied, kDenied, 200'000), 1u);
    EXPECT_EQ(bound.Admit(kDeleteDenied, kDenied, 400'000), 0u);
}

TEST(EventRateBoundTest, AnotherMessageOrStatusIsNotHeldUp) {
    EventRateBound bound;
    EXPECT_EQ(bound.Admit(kDeleteDenied, kDenied, 0), 0u);
    EXPECT_EQ(bound.Admit(kDeleteDenied, 0x800A0046u, 1), 0u);
    EXPECT_EQ(bound.Admit(0xC000006Bu, kDenied, 2), 0u);
    EXPECT_FALSE(bound.Admit(kDeleteDenied, kDenied, 3));
}

}  // namespace
}  // namespace brevon::catalogue

#include "catalogue/EventRateBound.h"

namespace brevon::catalogue {

std::optional<std::uint64_t> EventRateBound::Admit(std::uint32_t message, std::uint32_t status,
                                                   std::uint64_t now) {
    for (Seen& seen : seen_) {
        if (seen.message != message || seen.status != status) continue;
        if (now - seen.writtenAt < kWindowMilliseconds) {
            ++seen.leftOut;
            return std::nullopt;
        }
        const std::uint64_t leftOut = seen.leftOut;
        seen.writtenAt = now;
        seen.leftOut = 0;
        return leftOut;
    }
    // A few kinds of failure at most: a list is enough.
    seen_.push_back({message, status, now, 0});
    return 0;
}

}  // namespace brevon::catalogue

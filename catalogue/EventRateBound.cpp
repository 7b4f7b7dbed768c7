#include "catalogue/EventRateBound.h"

namespace brevon::catalogue {

std::optional<std::uint64_t> EventRateBound::Admit(std::uint32_t message, std::uint32_t status,
                                                   std::uint64_t now) noexcept {
    for (std::size_t at = 0; at < used_; ++at) {
        Seen& seen = seen_[at];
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
    std::size_t slot = used_;
    if (used_ < kKinds) {
        ++used_;
    } else {
        slot = 0;
        for (std::size_t at = 1; at < kKinds; ++at)
            if (seen_[at].writtenAt < seen_[slot].writtenAt) slot = at;
    }
    seen_[slot] = {message, status, now, 0};
    return 0;
}

}  // namespace brevon::catalogue

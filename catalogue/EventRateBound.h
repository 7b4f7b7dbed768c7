#pragma once
// The events' bound: the same failure (message and status) at most once a minute; the next one
// after that minute says how many were left out. Without memory of its own beyond its table.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace brevon::catalogue {

class EventRateBound {
  public:
    static constexpr std::uint64_t kWindowMilliseconds = 60'000;

    // Whether an event of this failure at `now` (milliseconds of a steady clock) is written;
    // when it is, how many like it were left out since the last one that was.
    std::optional<std::uint64_t> Admit(std::uint32_t message, std::uint32_t status,
                                       std::uint64_t now) noexcept;

  private:
    struct Seen {
        std::uint32_t message;
        std::uint32_t status;
        std::uint64_t writtenAt;
        std::uint64_t leftOut;
    };
    // More kinds of failure than one connected object meets; when full, the one written
    // longest ago makes room.
    static constexpr std::size_t kKinds = 16;
    Seen seen_[kKinds] = {};
    std::size_t used_ = 0;
};

}  // namespace brevon::catalogue

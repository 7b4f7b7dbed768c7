#pragma once
// The part-change file's life as the folder's change notifications tell it: when it appeared,
// changed and went, and whether it stayed longer than anyone takes to take it. Times are
// milliseconds on one steady clock.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/FailureAdvice.h"
#include "check/Timeline.h"

namespace brevon::check {

class PartChangeFileTracker {
  public:
    using Events = std::vector<TimelineEvent>;

    PartChangeFileTracker(std::wstring path, std::int64_t staysAfterMilliseconds);

    // The file was there already when the watch began.
    Events Waiting(std::int64_t at, std::optional<std::uint64_t> bytes);
    // Created, or renamed into place.
    Events Appeared(std::int64_t at, std::optional<std::uint64_t> bytes);
    // Written to; a change that leaves its size as last told is not told again.
    Events Changed(std::int64_t at, std::optional<std::uint64_t> bytes);
    // Deleted, or renamed away.
    Events Gone(std::int64_t at);
    // The add-in failed: a file that then stays was left by that failure.
    void AddInFailed(const FailureExplained& failure);
    // Tells once of a file that has stayed too long.
    Events Tick(std::int64_t at);

    bool Present() const { return present_; }
    int Taken() const { return taken_; }
    int LeftUntaken() const { return leftUntaken_; }

  private:
    TimelineEvent FileEvent(const char* name, std::wstring says) const;

    std::wstring path_;
    std::int64_t staysAfter_;
    bool present_ = false;
    bool staysTold_ = false;
    std::int64_t since_ = 0;
    std::optional<std::uint64_t> bytes_;
    std::optional<FailureExplained> failure_;
    int taken_ = 0;
    int leftUntaken_ = 0;
};

// "14 ms", "3.2 s".
std::wstring DurationText(std::int64_t milliseconds);

}  // namespace brevon::check

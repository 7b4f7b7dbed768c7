#pragma once
// The part-change file's life as the folder's change notifications tell it: when it appeared,
// changed and went, and whether it stayed longer than anyone takes to take it; and what became
// of each part change once its file was taken. The add-in writes nothing when a part opens, so
// a part change worked only when nothing came from the add-in for a while after it took the
// file (and the host was not left waiting: the watch asks the parts directory then). Times are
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

    PartChangeFileTracker(std::wstring path, std::int64_t staysAfterMilliseconds,
                          std::int64_t toldWithinMilliseconds);

    // The file was there already when the watch began.
    Events Waiting(std::int64_t at, std::optional<std::uint64_t> bytes);
    // Created, or renamed into place.
    Events Appeared(std::int64_t at, std::optional<std::uint64_t> bytes);
    // Written to; a change that leaves its size as last told is not told again.
    Events Changed(std::int64_t at, std::optional<std::uint64_t> bytes);
    // Deleted, or renamed away: taken. A part change taken before whose outcome is not told
    // yet worked, since the add-in went on to the next one without a word about it.
    Events Gone(std::int64_t at);
    // The add-in failed: a file that then stays was left by that failure, and the part change
    // of the file there, or else of the one taken last, did not work.
    void AddInFailed(const FailureExplained& failure);
    // The add-in did not open the part it was named: that part change did not work. Told
    // before the folder told of its file at all, it is the file's that appears next, at once.
    void PartNotOpened(std::int64_t at);
    // Tells once of a file that has stayed too long.
    Events Tick(std::int64_t at);

    // A taken file whose part change the add-in has told nothing of for the time given: the
    // watch asks the parts directory, then tells Worked or HostWaits.
    bool OutcomeDue(std::int64_t at) const;
    // A taken file whose part change is not told yet.
    bool OutcomePending() const { return takenAt_.has_value(); }
    // `answer` is what the parts directory's answer says ("The parts directory ... answered
    // in 2 ms."), `advice` what to do about a slow one.
    Events Worked(std::int64_t at, const std::wstring& answer, const std::wstring& advice);
    // The parts directory did not answer: the host is held at the part change.
    Events HostWaits(std::int64_t at, const std::wstring& answer, const std::wstring& advice);
    // The watch ends before the part change's outcome was due.
    Events Untold(std::int64_t at);
    // The host shows the add-in's alignment warning in the middle of the part change taken
    // last: told once; nothing is said of its outcome while it is open, nor of a part change
    // that the host takes meanwhile. Once it is answered, the outcome is due again after the
    // time given.
    Events WaitsForBox(std::int64_t at);
    void BoxAnswered(std::int64_t at);
    bool WaitingForBox() const { return boxTold_; }

    bool Present() const { return present_; }
    int Taken() const { return taken_; }
    int LeftUntaken() const { return leftUntaken_; }
    int ChangesWorked() const { return worked_; }
    int PartsNotOpened() const { return notOpened_; }
    int ChangesHostWaits() const { return hostWaited_; }

  private:
    TimelineEvent FileEvent(const char* name, std::wstring says) const;

    std::wstring path_;
    std::int64_t staysAfter_;
    std::int64_t toldWithin_;
    bool present_ = false;
    // The add-in told of the file there: a failure or a part not opened.
    bool told_ = false;
    bool notOpenedTold_ = false;
    std::optional<std::int64_t> takenAt_;
    bool boxTold_ = false;
    std::optional<std::int64_t> notOpenedUnseenAt_;
    bool staysTold_ = false;
    std::int64_t since_ = 0;
    std::optional<std::uint64_t> bytes_;
    std::optional<FailureExplained> failure_;
    int taken_ = 0;
    int leftUntaken_ = 0;
    int worked_ = 0;
    int notOpened_ = 0;
    int hostWaited_ = 0;
};

// "14 ms", "3.2 s".
std::wstring DurationText(std::int64_t milliseconds);

}  // namespace brevon::check

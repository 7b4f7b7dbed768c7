#include "check/PartChangeFileTracker.h"

#include <utility>

namespace brevon::check {

namespace {

// How much later than the add-in's line the folder's notice of the same file may come.
constexpr std::int64_t kLineBeforeNoticeMilliseconds = 2000;

std::wstring BytesText(const std::optional<std::uint64_t>& bytes) {
    if (!bytes) return {};
    return L", " + std::to_wstring(*bytes) + (*bytes == 1 ? L" byte" : L" bytes");
}

}  // namespace

std::wstring DurationText(std::int64_t milliseconds) {
    if (milliseconds < 1000) return std::to_wstring(milliseconds) + L" ms";
    const std::int64_t tenths = (milliseconds + 50) / 100;
    return std::to_wstring(tenths / 10) + L"." + std::to_wstring(tenths % 10) + L" s";
}

PartChangeFileTracker::PartChangeFileTracker(std::wstring path, std::int64_t staysAfterMilliseconds,
                                             std::int64_t toldWithinMilliseconds)
    : path_(std::move(path)),
      staysAfter_(staysAfterMilliseconds),
      toldWithin_(toldWithinMilliseconds) {}

TimelineEvent PartChangeFileTracker::FileEvent(const char* name, std::wstring says) const {
    TimelineEvent event;
    event.source = Source::File;
    event.name = name;
    event.says = std::move(says);
    event.path = path_;
    event.bytes = bytes_;
    return event;
}

PartChangeFileTracker::Events PartChangeFileTracker::Waiting(std::int64_t at,
                                                             std::optional<std::uint64_t> bytes) {
    present_ = true;
    staysTold_ = false;
    told_ = false;
    notOpenedTold_ = false;
    since_ = at;
    bytes_ = bytes;
    failure_.reset();
    return {FileEvent("file-waiting", L"A part-change file is waiting already: " + path_ +
                                          BytesText(bytes) + L".")};
}

PartChangeFileTracker::Events PartChangeFileTracker::Appeared(std::int64_t at,
                                                              std::optional<std::uint64_t> bytes) {
    if (present_) return Changed(at, bytes);
    present_ = true;
    staysTold_ = false;
    // The folder's notice may come after the add-in's line about the same file.
    told_ = notOpenedUnseenAt_ && at - *notOpenedUnseenAt_ <= kLineBeforeNoticeMilliseconds;
    notOpenedTold_ = told_;
    notOpenedUnseenAt_.reset();
    since_ = at;
    bytes_ = bytes;
    failure_.reset();
    return {FileEvent("file-appeared",
                      L"The part-change file appeared: " + path_ + BytesText(bytes) + L".")};
}

PartChangeFileTracker::Events PartChangeFileTracker::Changed(std::int64_t at,
                                                             std::optional<std::uint64_t> bytes) {
    if (!present_) return Appeared(at, bytes);
    if (bytes == bytes_) return {};
    bytes_ = bytes;
    TimelineEvent event =
        FileEvent("file-changed", L"The part-change file changed" + BytesText(bytes) + L".");
    event.afterMilliseconds = at - since_;
    return {event};
}

PartChangeFileTracker::Events PartChangeFileTracker::Gone(std::int64_t at) {
    if (!present_) return {};
    Events events;
    if (takenAt_ && !boxTold_) {
        ++worked_;
        TimelineEvent worked;
        worked.name = "part-change-worked";
        worked.says =
            L"The part change before worked: the add-in took the next part-change file and "
            L"told nothing of that one.";
        takenAt_.reset();
        events.push_back(worked);
    }
    present_ = false;
    ++taken_;
    const std::int64_t after = at - since_;
    std::wstring says =
        L"The part-change file went " + DurationText(after) + L" after it appeared: taken.";
    if (failure_)
        says += L" The add-in failed with it before (see above).";
    else if (notOpenedTold_)
        says += L" Its part was not opened (see above).";
    bytes_.reset();
    TimelineEvent event = FileEvent("file-gone", says);
    event.afterMilliseconds = after;
    events.push_back(event);
    // A box open at the part change before: that one's outcome is still to come.
    if (!told_ && !boxTold_) takenAt_ = at;
    failure_.reset();
    return events;
}

void PartChangeFileTracker::AddInFailed(const FailureExplained& failure) {
    if (!failure.failure) return;
    if (present_) {
        failure_ = failure;
        told_ = true;
    } else {
        takenAt_.reset();
        boxTold_ = false;
    }
}

void PartChangeFileTracker::PartNotOpened(std::int64_t at) {
    ++notOpened_;
    if (!present_ && !takenAt_) notOpenedUnseenAt_ = at;
    if (present_) {
        told_ = true;
        notOpenedTold_ = true;
    } else {
        takenAt_.reset();
        boxTold_ = false;
    }
}

bool PartChangeFileTracker::OutcomeDue(std::int64_t at) const {
    return takenAt_ && at - *takenAt_ >= toldWithin_;
}

PartChangeFileTracker::Events PartChangeFileTracker::Worked(std::int64_t at,
                                                            const std::wstring& answer,
                                                            const std::wstring& advice) {
    if (!takenAt_) return {};
    ++worked_;
    TimelineEvent event;
    event.name = "part-change-worked";
    event.says = L"Nothing came from the add-in in " + DurationText(at - *takenAt_) +
                 L" after it took the part-change file: the part change worked. " + answer;
    event.advice = advice;
    event.afterMilliseconds = at - *takenAt_;
    takenAt_.reset();
    boxTold_ = false;
    return {event};
}

PartChangeFileTracker::Events PartChangeFileTracker::HostWaits(std::int64_t at,
                                                               const std::wstring& answer,
                                                               const std::wstring& advice) {
    if (!takenAt_) return {};
    ++hostWaited_;
    TimelineEvent event;
    event.name = "part-change-waits";
    event.problem = true;
    event.says = L"The add-in took the part-change file " + DurationText(at - *takenAt_) +
                 L" ago and has told nothing since: the host is held at this part change. " +
                 answer;
    event.advice = advice;
    event.afterMilliseconds = at - *takenAt_;
    takenAt_.reset();
    boxTold_ = false;
    return {event};
}

PartChangeFileTracker::Events PartChangeFileTracker::WaitsForBox(std::int64_t at) {
    if (!takenAt_ || boxTold_) return {};
    boxTold_ = true;
    TimelineEvent event;
    event.name = "part-change-box";
    event.says =
        L"The host shows the add-in's alignment warning (\"WARNING!\"): the part change goes "
        L"on once it is answered.";
    event.advice = L"Answer the box in the host.";
    event.afterMilliseconds = at - *takenAt_;
    return {event};
}

void PartChangeFileTracker::BoxAnswered(std::int64_t at) {
    if (!boxTold_) return;
    boxTold_ = false;
    if (takenAt_) takenAt_ = at;
}

PartChangeFileTracker::Events PartChangeFileTracker::Untold(std::int64_t at) {
    if (!takenAt_) return {};
    TimelineEvent event;
    event.name = "part-change-untold";
    event.says = L"The watch ends " + DurationText(at - *takenAt_) +
                 L" after the add-in took the last part-change file: whether its part opened "
                 L"is not known yet (the add-in tells here within moments when one does not).";
    event.afterMilliseconds = at - *takenAt_;
    takenAt_.reset();
    boxTold_ = false;
    return {event};
}

PartChangeFileTracker::Events PartChangeFileTracker::Tick(std::int64_t at) {
    if (!present_ || staysTold_ || at - since_ < staysAfter_) return {};
    staysTold_ = true;
    ++leftUntaken_;
    const std::int64_t after = at - since_;
    TimelineEvent event;
    if (failure_) {
        event = FileEvent("file-stays", L"The part-change file has stayed " + DurationText(after) +
                                            L": the add-in failed with it (see above) and left "
                                            L"it there.");
        event.advice = failure_->advice;
    } else {
        event = FileEvent("file-stays",
                          L"The part-change file has stayed " + DurationText(after) +
                              L": nothing took it. The host is not running, Brevon is not on its "
                              L"list of add-ins, or the add-in is not connected.");
        event.advice =
            L"Start the host and, in its add-in manager, check that Brevon is on the list and "
            L"loaded. BrevonCheck without --watch tells whether the add-in is registered and "
            L"can be created.";
    }
    event.problem = true;
    event.afterMilliseconds = after;
    return {event};
}

}  // namespace brevon::check

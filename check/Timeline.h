#pragma once
// One event of the watch's timeline, as a person reads it and as one JSON object per line.
#include <cstdint>
#include <optional>
#include <string>

namespace brevon::check {

enum class Source {
    Watch,  // the watch itself: started, ended, what it cannot see
    File,   // the part-change file in its folder
    AddIn,  // a line the add-in wrote to the debugger output
};

struct TimelineEvent {
    Source source = Source::Watch;
    // A stable name for programs: "watch-started", "file-appeared", "file-changed",
    // "file-gone", "file-stays", "file-waiting", "add-in-failure", "add-in-note",
    // "part-not-opened", "part-change-worked", ...
    std::string name;
    std::wstring says;
    std::wstring advice;  // empty when nothing needs doing
    // Problems are what the watch's exit status counts: a failure, a part not opened, a file
    // nobody took, a host held at a part change, and what keeps the watch from watching.
    bool problem = false;
    std::wstring path;
    std::optional<std::uint64_t> bytes;
    std::optional<std::int64_t> afterMilliseconds;  // since the file appeared
    // For the add-in's lines: the line as received and the process that wrote it.
    std::wstring raw;
    std::optional<std::uint32_t> process;
};

// When and where an event was seen.
struct EventStamp {
    std::wstring time;       // local time of day, "10:42:07.123"
    std::wstring timestamp;  // the same moment in UTC, ISO 8601: "2027-01-04T09:42:07.123Z"
    std::wstring station;    // the computer's name
};

// "10:42:07.123  file    The part-change file appeared ...", a problem's text after
// "PROBLEM ", with "What to do" and the raw line on lines of their own below, each line ending
// in CR LF.
std::wstring TimelineText(const std::wstring& time, const TimelineEvent& event);

// {"time", "timestamp", "station", "source", "event", "problem", "says", "advice"} and, where
// known, "path", "bytes", "afterMs", "raw", "process"; one line, ending in CR LF.
std::string TimelineJson(const EventStamp& stamp, const TimelineEvent& event);

}  // namespace brevon::check

#pragma once
// BrevonCheck --watch: the add-in's failure and not-opened lines in the debugger output, the
// part-change file's life in its folder and what became of each part change, as one timeline,
// until Ctrl+C or for a given time.
#include <functional>
#include <optional>
#include <string>

namespace brevon::check {

struct WatchOptions {
    std::optional<unsigned> seconds;  // nothing: until stopped
    bool json = false;
};

// 0 when nothing went wrong while watching; 1 when the add-in failed, a part was not opened, a
// part-change file stayed untaken, the host was held at a part change by its parts directory,
// or the watch could not watch (no part-change file named, its folder missing). Text goes to
// `writeText`, JSON lines (UTF-8) to `writeUtf8`.
int RunWatch(const WatchOptions& options, const std::function<void(const std::wstring&)>& writeText,
             const std::function<void(const std::string&)>& writeUtf8);

}  // namespace brevon::check

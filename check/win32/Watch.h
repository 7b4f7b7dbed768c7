#pragma once
// BrevonCheck --watch: the add-in's failure lines in the debugger output and the part-change
// file's life in its folder, as one timeline, until Ctrl+C or for a given time.
#include <functional>
#include <optional>
#include <string>

namespace brevon::check {

struct WatchOptions {
    std::optional<unsigned> seconds;  // nothing: until stopped
    bool json = false;
};

// 0 when nothing went wrong while watching, 1 when the add-in failed or a part-change file
// stayed untaken. Text goes to `writeText`, JSON lines (UTF-8) to `writeUtf8`.
int RunWatch(const WatchOptions& options, const std::function<void(const std::wstring&)>& writeText,
             const std::function<void(const std::string&)>& writeUtf8);

}  // namespace brevon::check

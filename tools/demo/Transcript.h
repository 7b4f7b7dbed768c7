#pragma once
// The demo's printed account: one timestamped line per thing the host saw or did, written as
// it happens, from whichever thread saw it.
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/wine/support/BoxReader.h"

namespace brevon::demo {

// The column that says who saw or did what.
enum class Source { Demo, Arm, Host, Watcher, Box, Dialog, Check };

class Transcript {
  public:
    Transcript();

    void Write(Source source, std::wstring_view text);
    // A blank line, then the title of the next step.
    void Heading(std::wstring_view title);
    // Each line as printed, the ones so far first, then each on the thread that writes it;
    // empty to stop.
    void SetListener(std::function<void(const std::wstring&)> listener);

  private:
    void Print(const std::wstring& line);

    std::mutex mutex_;
    const std::chrono::steady_clock::time_point start_;
    std::function<void(const std::wstring&)> listener_;
    std::vector<std::wstring> lines_;
};

// `text` in double quotes, with CR and LF spelled \r and \n.
std::wstring Quoted(std::wstring_view text);

// A box's icon as the transcript names it: "exclamation icon", "no icon".
std::wstring IconText(testing::BoxIcon icon);

}  // namespace brevon::demo

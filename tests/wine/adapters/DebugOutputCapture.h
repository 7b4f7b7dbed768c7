#pragma once
// What this process writes to the debugger output (OutputDebugString) while a capture lives,
// read as a debug viewer reads it, through the station check's own reader of the system's
// DBWIN_BUFFER channel. Only one listener works at a time in a prefix.
#include <windows.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "check/win32/DebugOutputChannel.h"
#include "platform/win32/com/Unique.h"

namespace brevon::testing {

class DebugOutputCapture {
  public:
    DebugOutputCapture();
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;
    ~DebugOutputCapture();

    // False when the channel could not be opened (another listener holds it).
    bool Listening() const { return channel_.Open(); }
    // Every line written since the capture began or since the last call, each without its
    // line end; everything written before this call is in.
    std::vector<std::string> TakeLines();

  private:
    void Listen();

    check::DebugOutputChannel channel_;
    win32::UniqueHandle stop_;
    std::mutex lock_;
    std::vector<std::string> lines_;
    std::thread listener_;
};

}  // namespace brevon::testing

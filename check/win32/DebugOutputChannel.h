#pragma once
// The session's debugger output as debug viewers read it: the DBWIN_BUFFER shared memory,
// handed over with the DBWIN_BUFFER_READY and DBWIN_DATA_READY events. Nothing is attached
// to any process. Every program of the session that writes to the debugger output waits
// for this reader between its lines, so a message is copied out and the buffer freed at once.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/com/Unique.h"

namespace brevon::check {

struct DebugOutputLine {
    std::uint32_t process = 0;
    std::wstring text;  // without its line end
};

class DebugOutputChannel {
  public:
    DebugOutputChannel();
    DebugOutputChannel(const DebugOutputChannel&) = delete;
    DebugOutputChannel& operator=(const DebugOutputChannel&) = delete;
    ~DebugOutputChannel();

    // False when another reader (a debug viewer) holds the channel, or it cannot be made.
    bool Open() const { return open_; }
    // Signalled when a message waits; then Take.
    HANDLE DataReady() const { return dataReady_.Get(); }
    // The waiting message's lines, and the buffer free for the next.
    std::vector<DebugOutputLine> Take();

  private:
    static void UnmapView(const void* view) noexcept { UnmapViewOfFile(view); }

    win32::UniqueHandle bufferReady_;
    win32::UniqueHandle dataReady_;
    win32::UniqueHandle mapping_;
    win32::Unique<win32::HandleTraits<const void*, UnmapView>> view_;
    bool open_ = false;
};

}  // namespace brevon::check

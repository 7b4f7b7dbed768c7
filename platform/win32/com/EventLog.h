#pragma once
// The add-in's events in the Application log, source "Brevon": one per failure reported at a
// boundary and per part not opened, bounded (catalogue/EventRateBound.h). The source is
// registered when the first event is written and deregistered by Close. Nothing here fails:
// an event that cannot be written is left out, and the caller's last error is kept.
#include <windows.h>

#include <string>

#include "catalogue/EventRateBound.h"
#include "catalogue/FailureMessage.h"

namespace brevon::win32 {

class EventLog {
  public:
    EventLog() noexcept;
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;
    ~EventLog();

    // `line` is the debugger line as it was written; it becomes the event's data.
    void Write(catalogue::Message message, std::uint32_t status, catalogue::MessageInserts inserts,
               const wchar_t* line) noexcept;
    void Close() noexcept;

    // The file whose path the failures' inserts name, read at each failure (the add-in's own
    // property); none until set.
    void SetPartChangeFile(const std::wstring* path) noexcept { partChangeFile_ = path; }
    const std::wstring& PartChangeFile() const noexcept;

  private:
    SRWLOCK lock_ = SRWLOCK_INIT;
    HANDLE source_ = nullptr;
    catalogue::EventRateBound bound_;
    const std::wstring* partChangeFile_ = nullptr;
};

// Writes the event of a failure that a boundary reports, to `events`, or where that is null
// (a call of the module's rather than of an add-in object) to a log of its own for this event.
void WriteFailureEvent(EventLog* events, const catalogue::FailureFacts& failure,
                       const wchar_t* line) noexcept;

}  // namespace brevon::win32

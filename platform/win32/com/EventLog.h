#pragma once
// The add-in's events in the Application log, source "Brevon": one per failure reported at a
// boundary and per part not opened, bounded (catalogue/EventRateBound.h). The source is
// registered when the first event is written and deregistered by Close. Nothing here fails or
// needs memory: an event that cannot be written is left out, and the caller's last error is
// kept.
#include <windows.h>

#include <string>

#include "catalogue/EventRateBound.h"
#include "catalogue/FailureMessage.h"

namespace brevon::win32 {

// %1 to %10 (catalogue/BrevonMessages.mc); none null.
using EventInserts = const wchar_t * [std::tuple_size_v<catalogue::MessageInserts>];

class EventLog {
  public:
    EventLog() noexcept = default;
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;
    ~EventLog();

    // `line`, the debugger line as it was written, becomes the event's data; may be null.
    void Write(catalogue::Message message, std::uint32_t status, const EventInserts& inserts,
               const wchar_t* line) noexcept;
    // A part's event: its name and document path as %8 and %9.
    void WritePart(catalogue::Message message, const wchar_t* partName, const wchar_t* documentPath,
                   const wchar_t* line) noexcept;
    void Close() noexcept;

    // The file whose path the failures' inserts name, read at each failure (the add-in's own
    // property); none until set.
    void SetPartChangeFile(const std::wstring* path) noexcept { partChangeFile_ = path; }
    const wchar_t* PartChangeFile() const noexcept;

  private:
    SRWLOCK lock_ = SRWLOCK_INIT;
    HANDLE source_ = nullptr;
    catalogue::EventRateBound bound_;
    const std::wstring* partChangeFile_ = nullptr;
};

// What a boundary knows of a failure; texts may be null.
struct BoundaryFailure {
    const wchar_t* operation;
    std::uint32_t status;
    const char* doing;
    const char* detail;
    const char* raisedInFile;
    unsigned raisedAtLine;
};

// Writes the event of a failure that a boundary reports, to `events`, or where that is null
// (a call of the module's rather than of an add-in object) to a log of its own for this event.
void WriteFailureEvent(EventLog* events, const BoundaryFailure& failure,
                       const wchar_t* line) noexcept;

}  // namespace brevon::win32

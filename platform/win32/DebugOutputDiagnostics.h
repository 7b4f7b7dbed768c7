#pragma once
// The platform's diagnostics of one connected add-in object: each part not opened as a line to
// the debugger output and an event of the object's log; each part opened as an Information
// event when the machine value EventPerOpenedDocument (HKLM\Software\Brevon, a DWORD) is not
// zero, read once at the first opened part.
#include "platform/Diagnostics.h"
#include "platform/win32/com/EventLog.h"

namespace brevon::win32 {

class DebugOutputDiagnostics final : public Diagnostics {
  public:
    // Without a log, only the debugger line.
    explicit DebugOutputDiagnostics(EventLog* events) noexcept : events_(events) {}

    void PartNotOpened(const std::wstring& partName, const std::wstring& documentPath,
                       UnopenedReason reason) noexcept override;
    void PartOpened(const std::wstring& partName,
                    const std::wstring& documentPath) noexcept override;

  private:
    EventLog* events_;
    enum class Asked { NotYet, No, Yes } eventPerOpenedDocument_ = Asked::NotYet;
};

}  // namespace brevon::win32

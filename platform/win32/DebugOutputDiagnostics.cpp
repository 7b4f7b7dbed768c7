// The platform's diagnostics: one line to the debugger output for each part not opened.
//   "DI4300BrevonAddIn: part P999 not opened: no document C:\Parts\P999\P999.pwi"
//   "DI4300BrevonAddIn: part ..\P1 not opened: its document leads out of the parts directory:
//    C:\Parts\..\P1\..\P1.pwi"
#include <windows.h>

#include "platform/Diagnostics.h"
#include "platform/win32/com/Boundary.h"

namespace brevon {
namespace {

class DebugOutputDiagnostics final : public Diagnostics {
  public:
    void PartNotOpened(const std::wstring& partName, const std::wstring& documentPath,
                       UnopenedReason reason) noexcept override {
        // The texts are read up to their first zero character, which no path holds.
        if (reason == UnopenedReason::NoDocument) {
            win32::ReportNote(
                {L"part ", partName.c_str(), L" not opened: no document ", documentPath.c_str()});
        } else {
            win32::ReportNote({L"part ", partName.c_str(),
                               L" not opened: its document leads out of the parts directory: ",
                               documentPath.c_str()});
        }
    }
};

}  // namespace

Diagnostics& PlatformDiagnostics() {
    static DebugOutputDiagnostics diagnostics;
    return diagnostics;
}

}  // namespace brevon

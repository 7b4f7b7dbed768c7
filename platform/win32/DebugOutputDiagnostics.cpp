// The platform's diagnostics: one line to the debugger output for each part not opened.
//   "DI4300BrevonAddIn: part P999 not opened: no document C:\Parts\P999\P999.pwi"
//   "DI4300BrevonAddIn: part ..\P1 not opened: its document leads out of the parts directory:
//    C:\Parts\..\P1\..\P1.pwi"
#include "platform/win32/DebugOutputDiagnostics.h"

#include <windows.h>

#include "identity/Identity.h"
#include "platform/win32/com/Boundary.h"

namespace brevon {
namespace win32 {

namespace {

constexpr wchar_t kMachineKey[] = L"Software\\" BREVON_PRODUCT_NAME;
constexpr wchar_t kEventPerOpenedDocument[] = L"EventPerOpenedDocument";

struct NotOpenedEvent {
    EventLog* events;
    catalogue::Message message;
    const std::wstring* partName;
    const std::wstring* documentPath;
};

void WriteNotOpenedEvent(const wchar_t* line, void* context) noexcept {
    const auto& event = *static_cast<const NotOpenedEvent*>(context);
    event.events->WritePart(event.message, event.partName->c_str(), event.documentPath->c_str(),
                            line);
}

}  // namespace

void DebugOutputDiagnostics::PartNotOpened(const std::wstring& partName,
                                           const std::wstring& documentPath,
                                           UnopenedReason reason) noexcept {
    const NotOpenedEvent event{events_,
                               reason == UnopenedReason::NoDocument
                                   ? catalogue::Message::kPartNotOpenedNoDocument
                                   : catalogue::Message::kPartNotOpenedOutside,
                               &partName, &documentPath};
    void (*written)(const wchar_t*, void*) = events_ ? WriteNotOpenedEvent : nullptr;
    // The texts are read up to their first zero character, which no path holds.
    if (reason == UnopenedReason::NoDocument) {
        ReportNote({L"part ", partName.c_str(), L" not opened: no document ", documentPath.c_str()},
                   written, const_cast<NotOpenedEvent*>(&event));
    } else {
        ReportNote(
            {L"part ", partName.c_str(),
             L" not opened: its document leads out of the parts directory: ", documentPath.c_str()},
            written, const_cast<NotOpenedEvent*>(&event));
    }
}

void DebugOutputDiagnostics::PartOpened(const std::wstring& partName,
                                        const std::wstring& documentPath) noexcept {
    if (!events_) return;
    if (eventPerOpenedDocument_ == Asked::NotYet) {
        DWORD value = 0;
        DWORD size = sizeof value;
        const bool on = RegGetValueW(HKEY_LOCAL_MACHINE, kMachineKey, kEventPerOpenedDocument,
                                     RRF_RT_REG_DWORD, nullptr, &value, &size) == ERROR_SUCCESS &&
                        value != 0;
        eventPerOpenedDocument_ = on ? Asked::Yes : Asked::No;
    }
    if (eventPerOpenedDocument_ == Asked::No) return;
    events_->WritePart(catalogue::Message::kPartOpened, partName.c_str(), documentPath.c_str(),
                       nullptr);
}

}  // namespace win32

Diagnostics& PlatformDiagnostics() {
    static win32::DebugOutputDiagnostics diagnostics(nullptr);
    return diagnostics;
}

}  // namespace brevon

// The module's class, and the recording of the stand-in watcher's calls in the host's log.
#include <windows.h>

#include "standin/host/HostWorld.h"
#include "standin/host/StandInExports.h"
#include "standin/host/StandInHost.h"
#include "standin/support/InprocServer.h"

const standin::ServerClass standin::kServerClass = {
    &CLSID_StandInAddInManager, L"Stand-in add-in manager (tests and demo only)",
    standin::HostWorld::CreateManager};

extern "C" {

HRESULT WINAPI StandInHostRecordCall(const wchar_t* member, const wchar_t* line) {
    try {
        standin::HostWorld* world = standin::HostWorld::Newest();
        return world && member && line ? world->Record(member, line) : S_OK;
    } catch (...) {
        return brevon::StatusOfCurrentException();
    }
}

void WINAPI StandInHostRecordEvent(const wchar_t* line) {
    try {
        if (standin::HostWorld* world = standin::HostWorld::Newest(); world && line) {
            world->RecordEvent(line);
        }
    } catch (...) {
        // An event the observer cannot be told of is not told.
    }
}

}  // extern "C"

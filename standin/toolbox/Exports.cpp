// The module's class, its unloading, the watcher counts and the fault sweep's control.
#include <windows.h>

#include <algorithm>
#include <string>

#include "core/Failure.h"
#include "standin/host/StandInExports.h"
#include "standin/support/InprocServer.h"
#include "standin/toolbox/FileWatcher.h"
#include "standin/toolbox/PWIToolBox.h"
#include "standin/toolbox/WatcherCounts.h"

const standin::ServerClass standin::kServerClass = {
    &CLSID_FileWatcher, L"Stand-in file watcher (tests and demo only)", standin::CreateFileWatcher};

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
    // The watchers' window class names this module's code: it goes with the module.
    if (reason == DLL_PROCESS_DETACH && !reserved) {
        standin::UnregisterFileWatcherWindowClass(instance);
    }
    return TRUE;
}

HRESULT WINAPI StandInWatcherState(StandInWatcherCounts* counts) {
    if (!counts) return E_POINTER;
    *counts = standin::WatcherCounts::Read();
    return S_OK;
}

HRESULT WINAPI StandInWatcherFailCall(LONG call, HRESULT status) {
    try {
        return standin::WatcherCounts::calls.FailCall(call, status) ? S_OK : E_INVALIDARG;
    } catch (...) {
        return brevon::StatusOfCurrentException();
    }
}

HRESULT WINAPI StandInWatcherCallFaults(StandInCallFaults* faults) {
    if (!faults) return E_POINTER;
    *faults = {0, S_OK, {}};
    try {
        const standin::CallCounter& calls = standin::WatcherCounts::calls;
        faults->callsCounted = calls.Counted();
        faults->failedStatus = calls.FailedStatus();
        const std::wstring name = calls.FailedCall();
        const size_t length = std::min(name.size(), std::size(faults->failedCall) - 1);
        std::copy_n(name.begin(), length, faults->failedCall);
        return S_OK;
    } catch (...) {
        return brevon::StatusOfCurrentException();
    }
}

}  // extern "C"

// The module's class, its unloading, and the watcher counts.
#include <windows.h>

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

}  // extern "C"

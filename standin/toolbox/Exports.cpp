// The module's entry points: the in-process server exports and the watcher counts.
#include <windows.h>

#include "standin/host/StandInExports.h"
#include "standin/host/support/ClassFactory.h"
#include "standin/host/support/ModuleLife.h"
#include "standin/host/support/Registration.h"
#include "standin/toolbox/FileWatcher.h"
#include "standin/toolbox/PWIToolBox.h"
#include "standin/toolbox/WatcherCounts.h"

namespace {

HMODULE module = nullptr;

const standin::ClassEntry kClasses[] = {
    {&CLSID_FileWatcher, L"Stand-in file watcher (tests and demo only)"},
};

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        module = instance;
    } else if (reason == DLL_PROCESS_DETACH && !reserved) {
        standin::UnregisterFileWatcherWindowClass(instance);
    }
    return TRUE;
}

HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
    return standin::ClassFactory::Get(CLSID_FileWatcher, clsid, standin::CreateFileWatcher, riid,
                                      object);
}

HRESULT WINAPI DllCanUnloadNow() {
    return standin::ModuleLife::CanUnload() ? S_OK : S_FALSE;
}

HRESULT WINAPI DllRegisterServer() {
    return standin::RegisterModule(module, kClasses, 1);
}

HRESULT WINAPI DllUnregisterServer() {
    return standin::UnregisterModule(module, kClasses, 1);
}

HRESULT WINAPI StandInWatcherState(StandInWatcherCounts* counts) {
    if (!counts) return E_POINTER;
    *counts = standin::WatcherCounts::Read();
    return S_OK;
}

}  // extern "C"

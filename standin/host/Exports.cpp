// The module's entry points: the in-process server exports, and the recording of the stand-in
// watcher's calls.
#include <windows.h>

#include "standin/host/HostWorld.h"
#include "standin/host/StandInExports.h"
#include "standin/host/StandInHost.h"
#include "standin/host/support/ClassFactory.h"
#include "standin/host/support/ModuleLife.h"
#include "standin/host/support/Registration.h"

namespace {

HMODULE module = nullptr;

const standin::ClassEntry kClasses[] = {
    {&CLSID_StandInAddInManager, L"Stand-in add-in manager (tests and demo only)"},
};

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        module = instance;
    }
    return TRUE;
}

HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
    return standin::ClassFactory::Get(CLSID_StandInAddInManager, clsid,
                                      standin::HostWorld::CreateManager, riid, object);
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

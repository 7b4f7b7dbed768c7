// The module's load entry point and its four exports. None of them runs the add-in's code.
#include <windows.h>

#include <olectl.h>

#include "component/ClassFactory.h"
#include "component/ComponentIdentity.h"
#include "component/Module.h"
#include "component/Registration.h"
#include "lookup/win32/PartDirectoryPerThread.h"
#include "platform/win32/com/Implements.h"
#include "platform/win32/com/ModuleCount.h"

using namespace brevon::component;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            SetModuleInstance(instance);
            return brevon::win32::AttachPerThreadValues() ? TRUE : FALSE;
        case DLL_THREAD_DETACH:
            brevon::win32::ReleaseThisThreadValues();
            break;
        case DLL_PROCESS_DETACH:
            brevon::win32::ReleaseAllPerThreadValues();
            break;
        default:
            break;
    }
    return TRUE;
}

STDAPI DllCanUnloadNow() {
    return brevon::win32::ModuleCount::CanUnload() ? S_OK : S_FALSE;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (rclsid != kClassId) return CLASS_E_CLASSNOTAVAILABLE;
    return brevon::win32::MakeAs<BrevonClassFactory>(riid, ppv);
}

STDAPI DllRegisterServer() {
    return RegisterServer();
}

STDAPI DllUnregisterServer() {
    return UnregisterServer();
}

// The standard exports of a stand-in in-process server, for the module's one class.
#include "standin/support/InprocServer.h"

#include "platform/win32/com/ModuleCount.h"
#include "standin/support/Registration.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

HMODULE ThisModule() {
    return reinterpret_cast<HMODULE>(&__ImageBase);
}

const standin::ClassEntry kEntry = {standin::kServerClass.clsid, standin::kServerClass.description};

}  // namespace

extern "C" {

HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
    return standin::ClassFactory::Get(*standin::kServerClass.clsid, clsid,
                                      standin::kServerClass.create, riid, object);
}

HRESULT WINAPI DllCanUnloadNow() {
    return brevon::win32::ModuleCount::CanUnload() ? S_OK : S_FALSE;
}

HRESULT WINAPI DllRegisterServer() {
    return standin::RegisterModule(ThisModule(), &kEntry, 1);
}

HRESULT WINAPI DllUnregisterServer() {
    return standin::UnregisterModule(ThisModule(), &kEntry, 1);
}

}  // extern "C"

// Self-registration of the stand-in: the host's add-in type library, resource 1 of this
// module; it has no class of its own.
#include <windows.h>

#include "standin/support/Registration.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

HMODULE ThisModule() {
    return reinterpret_cast<HMODULE>(&__ImageBase);
}

}  // namespace

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    return standin::RegisterModule(ThisModule(), nullptr, 0);
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
    return standin::UnregisterModule(ThisModule(), nullptr, 0);
}

#pragma once
// Self-registration of a stand-in module: its apartment-threaded classes and the type library
// it carries as a resource. Unregistering removes exactly what registering wrote.
#include <windows.h>

#include <oaidl.h>

#include <string>

#include "platform/win32/com/ComPtr.h"

namespace standin {

// The type library carried by `module`, without registering it.
brevon::win32::ComPtr<ITypeLib> LoadModuleTypeLib(HMODULE module);

struct ClassEntry {
    const CLSID* clsid;
    const wchar_t* description;
};

// Each HRESULT: S_OK or the first failure; unregistering goes on past failures.
HRESULT RegisterModule(HMODULE module, const ClassEntry* classes, size_t count) noexcept;
HRESULT UnregisterModule(HMODULE module, const ClassEntry* classes, size_t count) noexcept;

}  // namespace standin

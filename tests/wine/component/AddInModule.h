#pragma once
// The add-in module under test, loaded once for the whole test program, and its exports.
#include <windows.h>

#include <objbase.h>

#include <string>

namespace brevon::test {

using CanUnloadNowFn = HRESULT(STDAPICALLTYPE*)();
using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
using RegisterFn = HRESULT(STDAPICALLTYPE*)();

struct AddInExports {
    CanUnloadNowFn canUnloadNow = nullptr;
    GetClassObjectFn getClassObject = nullptr;
    RegisterFn registerServer = nullptr;
    RegisterFn unregisterServer = nullptr;
};

// Loads the module at `path` (once, before the tests run); false when it cannot.
bool LoadAddInModule(const std::wstring& path);

HMODULE AddInModule();
// The module's full path as the loader knows it.
std::wstring AddInModulePath();
const AddInExports& AddIn();

// A new cBrevon object through the module's own class factory, as COM would make it.
HRESULT CreateBrevonObject(REFIID riid, void** object);

// The exports of a module loaded elsewhere (a copy).
AddInExports ExportsOf(HMODULE module);

}  // namespace brevon::test

#include "AddInModule.h"

#include "component/ComponentIdentity.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/ModuleFile.h"

namespace brevon::test {

namespace {

HMODULE gModule = nullptr;
AddInExports gExports;

template <typename Function>
void Resolve(HMODULE module, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

AddInExports ExportsOf(HMODULE module) {
    AddInExports exports;
    Resolve(module, "DllCanUnloadNow", exports.canUnloadNow);
    Resolve(module, "DllGetClassObject", exports.getClassObject);
    Resolve(module, "DllRegisterServer", exports.registerServer);
    Resolve(module, "DllUnregisterServer", exports.unregisterServer);
    return exports;
}

bool LoadAddInModule(const std::wstring& path) {
    gModule = LoadLibraryW(path.c_str());
    if (!gModule) return false;
    gExports = ExportsOf(gModule);
    return gExports.canUnloadNow && gExports.getClassObject && gExports.registerServer &&
           gExports.unregisterServer;
}

HMODULE AddInModule() {
    return gModule;
}

std::wstring AddInModulePath() {
    return win32::ModuleFileName(gModule);
}

const AddInExports& AddIn() {
    return gExports;
}

HRESULT CreateBrevonObject(REFIID riid, void** object) {
    win32::ComPtr<IClassFactory> factory;
    const HRESULT status =
        gExports.getClassObject(brevon::component::kClassId, IID_IClassFactory, factory.PutVoid());
    if (FAILED(status)) return status;
    return factory->CreateInstance(nullptr, riid, object);
}

}  // namespace brevon::test

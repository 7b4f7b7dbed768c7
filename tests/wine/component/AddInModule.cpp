#include "AddInModule.h"

#include "component/ComponentIdentity.h"

namespace brevon::test {

namespace {

HMODULE gModule = nullptr;
AddInExports gExports;

template <typename Function>
void Resolve(HMODULE module, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

std::wstring WindowsPath(std::wstring path) {
    if (!path.empty() && path[0] == L'/') path.insert(0, L"Z:");
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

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
    std::wstring path(MAX_PATH * 4, L'\0');
    path.resize(GetModuleFileNameW(gModule, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

const AddInExports& AddIn() {
    return gExports;
}

HRESULT CreateBrevonObject(REFIID riid, void** object) {
    IClassFactory* factory = nullptr;
    HRESULT status = gExports.getClassObject(brevon::component::kClassId, IID_IClassFactory,
                                             reinterpret_cast<void**>(&factory));
    if (FAILED(status)) return status;
    status = factory->CreateInstance(nullptr, riid, object);
    factory->Release();
    return status;
}

}  // namespace brevon::test

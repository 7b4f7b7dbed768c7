// Self-registration of the stand-in: the type library in resource 1 of this module.
#include <windows.h>

#include <oleauto.h>

#include <string>

namespace {

// PSADDINMANAGER2Lib 1.0
constexpr GUID kLibraryId = {
    0x010A4F90, 0xB6F6, 0x11D4, {0x97, 0xC9, 0x00, 0x10, 0xB5, 0x0A, 0xA7, 0xD5}};
constexpr wchar_t kLibraryVersionKey[] = L"TypeLib\\{010A4F90-B6F6-11D4-97C9-0010B50AA7D5}\\1.0";

std::wstring ModulePath() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&ModulePath), &self))
        return {};
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    try {
        std::wstring path = ModulePath();
        if (path.empty()) return HRESULT_FROM_WIN32(GetLastError());
        ITypeLib* library = nullptr;
        HRESULT status = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
        if (FAILED(status)) return status;
        status = RegisterTypeLib(library, path.data(), nullptr);
        library->Release();
        return status;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
    // UnRegisterTypeLib fails for a library that is not registered; that is no failure here.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kLibraryVersionKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return S_OK;
    RegCloseKey(key);
    return UnRegisterTypeLib(kLibraryId, 1, 0, LANG_NEUTRAL, SYS_WIN32);
}

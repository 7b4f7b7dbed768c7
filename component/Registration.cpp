#include "component/Registration.h"

#include <oleauto.h>

#include <string>

#include "component/ComponentIdentity.h"
#include "component/Module.h"
#include "component/RegistrationLayout.h"
#include "core/Failure.h"
#include "platform/win32/com/Boundary.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/Unique.h"
#include "platform/win32/com/Win32Status.h"

namespace brevon::component {

namespace {

// Writes the row's text under HKEY_CLASSES_ROOT.
void SetText(const RegistryRow& row) {
    win32::UniqueKey key;
    win32::CheckWin32(RegCreateKeyExW(HKEY_CLASSES_ROOT, row.key.c_str(), 0, nullptr,
                                      REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, key.Put(),
                                      nullptr));
    const wchar_t* name = row.name.empty() ? nullptr : row.name.c_str();
    win32::CheckWin32(RegSetValueExW(key.Get(), name, 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(row.value.c_str()),
                                     static_cast<DWORD>((row.value.size() + 1) * sizeof(wchar_t))));
}

void DeleteTree(const std::wstring& path) {
    LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
    if (status == ERROR_FILE_NOT_FOUND) return;
    win32::CheckWin32(status);
    // RegDeleteTree empties the key; the key itself goes with RegDeleteKey.
    status = RegDeleteKeyW(HKEY_CLASSES_ROOT, path.c_str());
    if (status != ERROR_FILE_NOT_FOUND) win32::CheckWin32(status);
}

bool KeyExists(const std::wstring& path) {
    win32::UniqueKey key;
    LSTATUS status = RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Put());
    if (status == ERROR_FILE_NOT_FOUND) return false;
    win32::CheckWin32(status);
    return true;
}

void Register() {
    std::wstring path = ModulePath();
    for (const RegistryRow& row : ClassRows(path)) SetText(row);

    // Also registers `_cBrevon` for marshalling through the type library.
    win32::ComPtr<ITypeLib> library;
    Check(LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.Put()));
    std::wstring helpFolder;  // none
    Check(RegisterTypeLib(library.Get(), path.data(), helpFolder.data()));
}

void Unregister() {
    // UnRegisterTypeLib fails for a library that is not registered.
    if (KeyExists(LibraryVersionKey()))
        Check(UnRegisterTypeLib(kLibraryId, kLibraryMajor, kLibraryMinor, LANG_NEUTRAL, SYS_WIN32));
    DeleteTree(kProgId);
    DeleteTree(ClassKey());
}

}  // namespace

HRESULT RegisterServer() noexcept {
    return win32::Boundary(L"DllRegisterServer", Register);
}

HRESULT UnregisterServer() noexcept {
    return win32::Boundary(L"DllUnregisterServer", Unregister);
}

}  // namespace brevon::component

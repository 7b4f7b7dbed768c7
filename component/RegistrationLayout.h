#pragma once
// What registering the add-in writes under HKEY_CLASSES_ROOT, written once: self-registration
// writes these rows, the station check reads them back, and the package's tests compare
// against them (tests/release prints them with registration-layout).
#include <string>
#include <vector>

#include "component/ComponentIdentity.h"

namespace brevon::component {

inline const std::wstring kClassKey = std::wstring(L"CLSID\\") + kClassIdText;
inline const std::wstring kServerKey = kClassKey + L"\\InprocServer32";
inline constexpr wchar_t kThreadingModelName[] = L"ThreadingModel";
inline constexpr wchar_t kThreadingModel[] = L"Apartment";
inline const std::wstring kProgIdClassKey = std::wstring(kProgId) + L"\\CLSID";

// The type library's rows are RegisterTypeLib's, under this key and the interface's.
inline const std::wstring kLibraryVersionKey = std::wstring(L"TypeLib\\") + kLibraryIdText + L"\\" +
                                               std::to_wstring(kLibraryMajor) + L"." +
                                               std::to_wstring(kLibraryMinor);
inline const std::wstring kLibraryFileKey = kLibraryVersionKey + L"\\0\\win32";
inline const std::wstring kInterfaceKey = std::wstring(L"Interface\\") + L"" BREVON_INTERFACE_ID;

// One text value: `name` empty for the key's default value.
struct RegistryRow {
    std::wstring key;
    std::wstring name;
    std::wstring value;
};

// The class's rows for the module at `modulePath`, in the order they are written.
inline std::vector<RegistryRow> ClassRows(const std::wstring& modulePath) {
    return {
        {kClassKey, L"", kProgId},
        {kServerKey, L"", modulePath},
        {kServerKey, kThreadingModelName, kThreadingModel},
        {kClassKey + L"\\ProgID", L"", kProgId},
        {kProgId, L"", kProgId},
        {kProgIdClassKey, L"", kClassIdText},
    };
}

// The keys whose trees are the add-in's alone: the class's and the name's, which
// unregistration deletes, and the type library's and the interface's.
inline std::vector<std::wstring> RegistrationTrees() {
    return {kClassKey, kProgId, std::wstring(L"TypeLib\\") + kLibraryIdText, kInterfaceKey};
}

}  // namespace brevon::component

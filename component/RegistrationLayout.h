#pragma once
// What registering the add-in writes under HKEY_CLASSES_ROOT, written once: self-registration
// writes these rows, the station check reads them back, and the package's tests compare
// against them (tests/release prints them with registration-layout).
#include <string>
#include <vector>

#include "component/ComponentIdentity.h"

namespace brevon::component {

// Functions, not constants: the texts are made when registering or checking, not as the
// module loads into every host.
inline std::wstring ClassKey() {
    return std::wstring(L"CLSID\\") + kClassIdText;
}
inline std::wstring ServerKey() {
    return ClassKey() + L"\\InprocServer32";
}
inline constexpr wchar_t kThreadingModelName[] = L"ThreadingModel";
inline constexpr wchar_t kThreadingModel[] = L"Apartment";
inline std::wstring ProgIdClassKey() {
    return std::wstring(kProgId) + L"\\CLSID";
}

// The type library's rows are RegisterTypeLib's, under this key and the interface's.
inline std::wstring LibraryVersionKey() {
    return std::wstring(L"TypeLib\\") + kLibraryIdText + L"\\" + std::to_wstring(kLibraryMajor) +
           L"." + std::to_wstring(kLibraryMinor);
}
inline std::wstring LibraryFileKey() {
    return LibraryVersionKey() + L"\\0\\win32";
}
inline std::wstring InterfaceKey() {
    return std::wstring(L"Interface\\") + L"" BREVON_INTERFACE_ID;
}

// Where the package records the add-in file it installed (Brevon.wxs writes it with the
// class): under HKEY_LOCAL_MACHINE for the per-machine package, HKEY_CURRENT_USER for the
// per-user one. The station check compares the registered file with it.
inline std::wstring PackageRecordKey() {
    return std::wstring(L"Software\\") + L"" BREVON_PRODUCT_NAME;
}
inline constexpr wchar_t kPackageAddInValue[] = L"AddIn";

// One text value: `name` empty for the key's default value.
struct RegistryRow {
    std::wstring key;
    std::wstring name;
    std::wstring value;
};

// The class's rows for the module at `modulePath`, in the order they are written.
inline std::vector<RegistryRow> ClassRows(const std::wstring& modulePath) {
    return {
        {ClassKey(), L"", kProgId},
        {ServerKey(), L"", modulePath},
        {ServerKey(), kThreadingModelName, kThreadingModel},
        {ClassKey() + L"\\ProgID", L"", kProgId},
        {kProgId, L"", kProgId},
        {ProgIdClassKey(), L"", kClassIdText},
    };
}

// The keys whose trees are the add-in's alone: the class's and the name's, which
// unregistration deletes, and the type library's and the interface's.
inline std::vector<std::wstring> RegistrationTrees() {
    return {ClassKey(), kProgId, std::wstring(L"TypeLib\\") + kLibraryIdText, InterfaceKey()};
}

}  // namespace brevon::component

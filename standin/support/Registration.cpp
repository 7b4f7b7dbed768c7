#include "standin/support/Registration.h"

#include "core/Failure.h"
#include "platform/win32/com/Dispatch.h"
#include "platform/win32/com/ModuleFile.h"
#include "platform/win32/com/Unique.h"

using brevon::win32::Bstr;
using brevon::win32::ComPtr;
using brevon::win32::UniqueKey;

namespace standin {
namespace {

std::wstring GuidText(REFGUID guid) {
    wchar_t text[40] = {};
    if (StringFromGUID2(guid, text, 40) == 0) brevon::Fail(E_UNEXPECTED);
    return text;
}

void SetValue(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    UniqueKey opened;
    LSTATUS status = RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                     opened.Put(), nullptr);
    if (status != ERROR_SUCCESS) brevon::Fail(HRESULT_FROM_WIN32(status));
    status =
        RegSetValueExW(opened.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) brevon::Fail(HRESULT_FROM_WIN32(status));
}

void RegisterClassKeys(const ClassEntry& entry, const std::wstring& modulePath,
                       const std::wstring& libid) {
    const std::wstring key = L"CLSID\\" + GuidText(*entry.clsid);
    SetValue(HKEY_CLASSES_ROOT, key, nullptr, entry.description);
    SetValue(HKEY_CLASSES_ROOT, key + L"\\InprocServer32", nullptr, modulePath);
    SetValue(HKEY_CLASSES_ROOT, key + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
    SetValue(HKEY_CLASSES_ROOT, key + L"\\TypeLib", nullptr, libid);
    SetValue(HKEY_CLASSES_ROOT, key + L"\\Version", nullptr, L"1.0");
}

TLIBATTR AttributesOf(ITypeLib& library) {
    TLIBATTR* attributes = nullptr;
    brevon::Check(library.GetLibAttr(&attributes));
    const TLIBATTR copy = *attributes;
    library.ReleaseTLibAttr(attributes);
    return copy;
}

}  // namespace

ComPtr<ITypeLib> LoadModuleTypeLib(HMODULE module) {
    ComPtr<ITypeLib> library;
    brevon::Check(
        LoadTypeLibEx(brevon::win32::ModuleFileName(module).c_str(), REGKIND_NONE, library.Put()));
    return library;
}

HRESULT RegisterModule(HMODULE module, const ClassEntry* classes, size_t count) noexcept {
    try {
        const std::wstring path = brevon::win32::ModuleFileName(module);
        const ComPtr<ITypeLib> library = LoadModuleTypeLib(module);
        const std::wstring libid = GuidText(AttributesOf(*library.Get()).guid);
        for (size_t i = 0; i < count; ++i) RegisterClassKeys(classes[i], path, libid);
        brevon::Check(RegisterTypeLib(library.Get(), const_cast<wchar_t*>(path.c_str()), nullptr));
        return S_OK;
    } catch (...) {
        return brevon::StatusOfCurrentException();
    }
}

HRESULT UnregisterModule(HMODULE module, const ClassEntry* classes, size_t count) noexcept {
    HRESULT first = S_OK;
    const auto note = [&first](HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    };
    try {
        for (size_t i = 0; i < count; ++i) {
            const std::wstring key = L"CLSID\\" + GuidText(*classes[i].clsid);
            const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
            if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
                note(HRESULT_FROM_WIN32(status));
            }
        }
        const TLIBATTR copy = AttributesOf(*LoadModuleTypeLib(module).Get());
        Bstr registered;
        if (SUCCEEDED(QueryPathOfRegTypeLib(copy.guid, copy.wMajorVerNum, copy.wMinorVerNum,
                                            copy.lcid, registered.Put()))) {
            note(UnRegisterTypeLib(copy.guid, copy.wMajorVerNum, copy.wMinorVerNum, copy.lcid,
                                   copy.syskind));
        }
    } catch (...) {
        note(brevon::StatusOfCurrentException());
    }
    return first;
}

}  // namespace standin

// Each stand-in module registers its class and type library, and unregistering removes them.
#include <windows.h>

#include <oleauto.h>

#include <gtest/gtest.h>

#include "platform/win32/com/Dispatch.h"
#include "platform/win32/com/Unique.h"
#include "standin/host/StandInControl.h"
#include "standin/toolbox/PWIToolBox.h"

namespace standin::test {
namespace {

bool ClassKeyExists(REFCLSID clsid) {
    wchar_t text[40];
    StringFromGUID2(clsid, text, 40);
    brevon::win32::UniqueKey key;
    const std::wstring path = std::wstring(L"CLSID\\") + text + L"\\InprocServer32";
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Put()) != ERROR_SUCCESS) {
        return false;
    }
    wchar_t model[32] = {};
    DWORD size = sizeof model;
    const bool apartment =
        RegQueryValueExW(key.Get(), L"ThreadingModel", nullptr, nullptr,
                         reinterpret_cast<BYTE*>(model), &size) == ERROR_SUCCESS &&
        std::wstring(model) == L"Apartment";
    return apartment;
}

bool LibraryRegistered(REFGUID libid) {
    brevon::win32::Bstr path;
    return SUCCEEDED(QueryPathOfRegTypeLib(libid, 1, 0, LOCALE_NEUTRAL, path.Put()));
}

TEST(Registration, UnregisteringRemovesWhatRegisteringWrote) {
    const struct {
        const wchar_t* module;
        const CLSID* clsid;
        const GUID* libid;
    } kModules[] = {
        {L"PWIToolBox.dll", &CLSID_FileWatcher, &LIBID_PWIToolbox},
        {L"StandInHost.dll", &CLSID_StandInAddInManager, &LIBID_StandInHostLib},
    };
    for (const auto& m : kModules) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(m.module)));
        IUnknown* object = nullptr;
        ASSERT_EQ(CoCreateInstance(*m.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&object)),
                  S_OK);  // loads the registered module
        object->Release();
        const HMODULE module = GetModuleHandleW(m.module);
        ASSERT_TRUE(module);
        const auto entry = [module](const char* name) {
            return reinterpret_cast<HRESULT(WINAPI*)()>(
                reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
        };
        EXPECT_TRUE(ClassKeyExists(*m.clsid));
        EXPECT_TRUE(LibraryRegistered(*m.libid));

        EXPECT_EQ(entry("DllUnregisterServer")(), S_OK);
        EXPECT_FALSE(ClassKeyExists(*m.clsid));
        EXPECT_FALSE(LibraryRegistered(*m.libid));
        EXPECT_EQ(CoCreateInstance(*m.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&object)),
                  REGDB_E_CLASSNOTREG);
        EXPECT_EQ(entry("DllUnregisterServer")(), S_OK);  // nothing left to remove

        EXPECT_EQ(entry("DllRegisterServer")(), S_OK);
        EXPECT_TRUE(ClassKeyExists(*m.clsid));
        EXPECT_TRUE(LibraryRegistered(*m.libid));
    }
}

}  // namespace
}  // namespace standin::test

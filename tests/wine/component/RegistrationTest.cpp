// DllRegisterServer / DllUnregisterServer, seen through the registry and COM creation.
#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <string>

#include <gtest/gtest.h>

#include "AddInModule.h"
#include "RegistryText.h"
#include "component/ComponentIdentity.h"
#include "identity/Identity.h"
#include "host/PSAddInManager.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/Dispatch.h"
#include "tests/wine/support/StatusAssertions.h"

namespace brevon::test {
namespace {

using win32::ComPtr;
using namespace brevon::component;

const std::wstring kClassKey = std::wstring(L"CLSID\\") + kClassIdText;
const std::wstring kInterfaceKey = L"Interface\\" BREVON_INTERFACE_ID;
const std::wstring kLibraryKey = std::wstring(L"TypeLib\\") + kLibraryIdText;

// Every key that registration creates at the top of its tree.
const std::wstring kRegisteredKeys[] = {kClassKey, kProgId, kLibraryKey, kInterfaceKey};

class RegistrationTest : public ::testing::Test {
  protected:
    void TearDown() override { AddIn().unregisterServer(); }

    static HRESULT CreateByClassId() {
        ComPtr<IPowerSolutionAddIn> addIn;
        return CoCreateInstance(kClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IPowerSolutionAddIn,
                                addIn.PutVoid());
    }
    static HRESULT CreateByProgId() {
        CLSID found{};
        HRESULT status = CLSIDFromProgID(kProgId, &found);
        if (FAILED(status)) return status;
        if (found != kClassId) return E_FAIL;
        ComPtr<IPowerSolutionAddIn> addIn;
        return CoCreateInstance(found, nullptr, CLSCTX_INPROC_SERVER, IID_IPowerSolutionAddIn,
                                addIn.PutVoid());
    }

    static void ExpectRegistered() {
        struct Expected {
            std::wstring path, name, value;
        };
        const Expected values[] = {
            {kClassKey + L"\\InprocServer32", L"", AddInModulePath()},
            {kClassKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
            {kClassKey + L"\\ProgID", L"", kProgId},
            {kProgId, L"", kProgId},
            {std::wstring(kProgId) + L"\\CLSID", L"", kClassIdText},
            // Marshalled through the type library (the universal marshaller).
            {kInterfaceKey + L"\\ProxyStubClsid32", L"", L"{00020424-0000-0000-C000-000000000046}"},
            {kInterfaceKey + L"\\TypeLib", L"", kLibraryIdText},
        };
        for (const Expected& expected : values) {
            SCOPED_TRACE(::testing::Message()
                         << "HKCR\\" << expected.path << " [" << expected.name << "]");
            std::optional<std::wstring> text = ClassesText(expected.path, expected.name);
            ASSERT_TRUE(text.has_value());
            EXPECT_TRUE(CompareStringOrdinal(text->c_str(), -1, expected.value.c_str(), -1, TRUE) ==
                        CSTR_EQUAL)
                << *text;
        }
        win32::Bstr library;
        ASSERT_HR(S_OK, QueryPathOfRegTypeLib(kLibraryId, 2, 0, LANG_NEUTRAL, library.Put()));
        EXPECT_EQ(AddInModulePath(), win32::TextOfBstr(library.Get()));
    }

    static void ExpectNothingRegistered() {
        for (const std::wstring& key : kRegisteredKeys)
            EXPECT_FALSE(ClassesKeyExists(key)) << "HKCR\\" << key;
    }
};

TEST_F(RegistrationTest, RegisteredClassIsCreatableByClassIdAndByProgId) {
    ASSERT_HR(S_OK, AddIn().registerServer());
    ExpectRegistered();
    EXPECT_HR(S_OK, CreateByClassId());
    EXPECT_HR(S_OK, CreateByProgId());
}

TEST_F(RegistrationTest, UnregisteredClassIsNotCreatableAndLeavesNoKey) {
    ASSERT_HR(S_OK, AddIn().registerServer());
    ASSERT_HR(S_OK, AddIn().unregisterServer());
    ExpectNothingRegistered();
    EXPECT_HR(REGDB_E_CLASSNOTREG, CreateByClassId());
    EXPECT_HR(CO_E_CLASSSTRING, CreateByProgId());
}

TEST_F(RegistrationTest, RegisteringOrUnregisteringTwiceDoesNoHarm) {
    ASSERT_HR(S_OK, AddIn().registerServer());
    ASSERT_HR(S_OK, AddIn().registerServer());
    ExpectRegistered();
    EXPECT_HR(S_OK, CreateByClassId());

    ASSERT_HR(S_OK, AddIn().unregisterServer());
    ExpectNothingRegistered();
    EXPECT_HR(S_OK, AddIn().unregisterServer());
    ExpectNothingRegistered();
}

}  // namespace
}  // namespace brevon::test

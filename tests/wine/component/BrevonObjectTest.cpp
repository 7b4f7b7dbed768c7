// The cBrevon object: its interfaces and the property sBvnPath through the vtable and by name.
#include <windows.h>

#include <ocidl.h>
#include <oleauto.h>

#include <string>

#include <gtest/gtest.h>

#include "AddInModule.h"
#include "component/BrevonInterfaces.h"
#include "host/PSAddInManager.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/Dispatch.h"
#include "tests/wine/support/StatusAssertions.h"

namespace brevon::test {
namespace {

using win32::ComPtr;

using win32::Bstr;
using win32::TextOfBstr;

class BrevonObjectTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_HR(S_OK, CreateBrevonObject(IID__cBrevon, object_.PutVoid())); }

    std::wstring ReadByVtable() {
        Bstr value;
        EXPECT_HR(S_OK, object_->get_sBvnPath(value.Put()));
        return TextOfBstr(value.Get());
    }
    std::wstring ReadByName() {
        DISPID id = DispIdOf(L"sBvnPath");
        DISPPARAMS none{};
        win32::Variant result;
        EXPECT_HR(S_OK, object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                        &none, result.Put(), nullptr, nullptr));
        EXPECT_EQ(VT_BSTR, result.Get().vt);
        return result.Get().vt == VT_BSTR ? TextOfBstr(result.Get().bstrVal) : L"";
    }
    void WriteByName(const std::wstring& text) {
        const Bstr value(text);
        VARIANT argument = win32::TextArgument(value);
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{&argument, &named, 1, 1};
        EXPECT_HR(S_OK, object_->Invoke(DispIdOf(L"sBvnPath"), IID_NULL, LOCALE_USER_DEFAULT,
                                        DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr));
    }
    DISPID DispIdOf(const wchar_t* name) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = DISPID_UNKNOWN;
        EXPECT_HR(S_OK, object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
        return id;
    }

    ComPtr<_cBrevon> object_;
};

TEST_F(BrevonObjectTest, OffersItsInterfacesWithOneIdentity) {
    ComPtr<IUnknown> identity;
    ASSERT_HR(S_OK, object_.As(identity));
    for (const IID& iid : {IID_IUnknown, IID_IDispatch, IID__cBrevon, IID_IPowerSolutionAddIn}) {
        ComPtr<IUnknown> offered;
        ASSERT_HR(S_OK, identity->QueryInterface(iid, offered.PutVoid()));
        ComPtr<IUnknown> back;
        ASSERT_HR(S_OK, offered.As(back));
        EXPECT_EQ(identity.Get(), back.Get());
    }
    for (const IID& iid :
         {IID_IClassFactory, IID_IPersist, IID_IConnectionPointContainer, IID_IAddInManager}) {
        void* handedOut = reinterpret_cast<void*>(0x1234);
        EXPECT_HR(E_NOINTERFACE, identity->QueryInterface(iid, &handedOut));
        EXPECT_EQ(nullptr, handedOut);
    }
}

TEST_F(BrevonObjectTest, BvnPathStartsEmptyAndKeepsACopyOfWhatIsWritten) {
    EXPECT_EQ(L"", ReadByVtable());

    const std::wstring path = L"C:\\Orvanis\\Armdata\\Brevon.txt";
    {
        Bstr value(path);
        ASSERT_HR(S_OK, object_->put_sBvnPath(value.Get()));
        value.Get()[0] = L'X';  // the caller's text is not the object's
    }
    EXPECT_EQ(path, ReadByVtable());

    // A counted text keeps everything, an embedded null too; a null BSTR is the empty text.
    const std::wstring withNull(L"a\0b", 3);
    Bstr counted(withNull);
    ASSERT_HR(S_OK, object_->put_sBvnPath(counted.Get()));
    EXPECT_EQ(withNull, ReadByVtable());
    ASSERT_HR(S_OK, object_->put_sBvnPath(nullptr));
    EXPECT_EQ(L"", ReadByVtable());

    EXPECT_HR(E_POINTER, object_->get_sBvnPath(nullptr));
}

TEST_F(BrevonObjectTest, BvnPathByNameIsTheVtableProperty) {
    EXPECT_EQ(kDispIdBvnPath, DispIdOf(L"sBvnPath"));
    EXPECT_EQ(kDispIdBvnPath, DispIdOf(L"SBVNPATH")) << "names are matched without case";

    for (const std::wstring text : {L"C:\\Orvanis\\Armdata\\Brevon.txt", L"", L"\\\\server\\a b"}) {
        Bstr value(text);
        ASSERT_HR(S_OK, object_->put_sBvnPath(value.Get()));
        EXPECT_EQ(text, ReadByName());
        EXPECT_EQ(ReadByVtable(), ReadByName());
    }
    WriteByName(L"D:\\Armdata\\Brevon.txt");
    EXPECT_EQ(L"D:\\Armdata\\Brevon.txt", ReadByVtable());
}

TEST_F(BrevonObjectTest, DispatchRefusesWhatItDoesNotKnow) {
    UINT count = 0;
    EXPECT_HR(S_OK, object_->GetTypeInfoCount(&count));
    EXPECT_EQ(1u, count);

    ComPtr<ITypeInfo> info;
    ASSERT_HR(S_OK, object_->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put()));
    TYPEATTR* attributes = nullptr;
    ASSERT_HR(S_OK, info->GetTypeAttr(&attributes));
    EXPECT_EQ(IID__cBrevon, attributes->guid);
    info->ReleaseTypeAttr(attributes);
    ITypeInfo* none = reinterpret_cast<ITypeInfo*>(0x1234);
    EXPECT_HR(DISP_E_BADINDEX, object_->GetTypeInfo(1, LOCALE_USER_DEFAULT, &none));
    EXPECT_EQ(nullptr, none);

    LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"sPartDirectory")};
    DISPID id = 0;
    EXPECT_HR(DISP_E_UNKNOWNNAME,
              object_->GetIDsOfNames(IID_NULL, unknown, 1, LOCALE_USER_DEFAULT, &id));
    EXPECT_HR(DISP_E_UNKNOWNINTERFACE,
              object_->GetIDsOfNames(IID__cBrevon, unknown, 1, LOCALE_USER_DEFAULT, &id));

    DISPPARAMS noArguments{};
    win32::Variant result;
    EXPECT_HR(DISP_E_MEMBERNOTFOUND,
              object_->Invoke(0x12345, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                              &noArguments, result.Put(), nullptr, nullptr));
    EXPECT_HR(DISP_E_UNKNOWNINTERFACE,
              object_->Invoke(kDispIdBvnPath, IID__cBrevon, LOCALE_USER_DEFAULT,
                              DISPATCH_PROPERTYGET, &noArguments, result.Put(), nullptr, nullptr));
    EXPECT_EQ(VT_EMPTY, result.Get().vt);

    // A put without its value fails (the platform picks the code) and changes nothing.
    const Bstr kept(std::wstring(L"C:\\kept.txt"));
    ASSERT_HR(S_OK, object_->put_sBvnPath(kept.Get()));
    EXPECT_TRUE(
        FAILED(object_->Invoke(kDispIdBvnPath, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT,
                               &noArguments, nullptr, nullptr, nullptr)));
    EXPECT_EQ(L"C:\\kept.txt", ReadByVtable());
}

}  // namespace
}  // namespace brevon::test

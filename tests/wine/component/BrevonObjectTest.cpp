// The cBrevon object: its interfaces and the property sBvnPath through the vtable and by name.
#include <windows.h>

#include <ocidl.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <string>

#include <gtest/gtest.h>

#include "AddInModule.h"
#include "Hresult.h"
#include "component/BrevonInterfaces.h"
#include "host/PSAddInManager.h"

namespace brevon::test {
namespace {

using Microsoft::WRL::ComPtr;

// Owns one BSTR.
class Bstr {
  public:
    Bstr() = default;
    explicit Bstr(const std::wstring& text)
        : value_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(value_); }
    BSTR get() const { return value_; }
    BSTR* put() {
        SysFreeString(value_);
        value_ = nullptr;
        return &value_;
    }
    std::wstring text() const { return std::wstring(value_, SysStringLen(value_)); }

  private:
    BSTR value_ = nullptr;
};

class BrevonObjectTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_HR(S_OK, CreateBrevonObject(IID__cBrevon, &object_)); }

    std::wstring ReadByVtable() {
        Bstr value;
        EXPECT_HR(S_OK, object_->get_sBvnPath(value.put()));
        return value.text();
    }
    std::wstring ReadByName() {
        DISPID id = DispIdOf(L"sBvnPath");
        DISPPARAMS none{};
        VARIANT result;
        VariantInit(&result);
        EXPECT_HR(S_OK, object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                        &none, &result, nullptr, nullptr));
        EXPECT_EQ(VT_BSTR, result.vt);
        std::wstring text =
            result.vt == VT_BSTR ? std::wstring(result.bstrVal, SysStringLen(result.bstrVal)) : L"";
        VariantClear(&result);
        return text;
    }
    void WriteByName(const std::wstring& text) {
        Bstr value(text);
        VARIANT argument;
        VariantInit(&argument);
        argument.vt = VT_BSTR;
        argument.bstrVal = value.get();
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
    ASSERT_HR(S_OK, object_.As(&identity));
    for (const IID& iid : {IID_IUnknown, IID_IDispatch, IID__cBrevon, IID_IPowerSolutionAddIn}) {
        ComPtr<IUnknown> offered;
        ASSERT_HR(S_OK, identity->QueryInterface(iid, &offered));
        ComPtr<IUnknown> back;
        ASSERT_HR(S_OK, offered.As(&back));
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
        ASSERT_HR(S_OK, object_->put_sBvnPath(value.get()));
        value.get()[0] = L'X';  // the caller's text is not the object's
    }
    EXPECT_EQ(path, ReadByVtable());

    // A counted text keeps everything, an embedded null too; a null BSTR is the empty text.
    const std::wstring withNull(L"a\0b", 3);
    Bstr counted(withNull);
    ASSERT_HR(S_OK, object_->put_sBvnPath(counted.get()));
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
        ASSERT_HR(S_OK, object_->put_sBvnPath(value.get()));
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
    ASSERT_HR(S_OK, object_->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info));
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
    VARIANT result;
    VariantInit(&result);
    EXPECT_HR(DISP_E_MEMBERNOTFOUND,
              object_->Invoke(0x12345, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                              &noArguments, &result, nullptr, nullptr));
    EXPECT_HR(DISP_E_UNKNOWNINTERFACE,
              object_->Invoke(kDispIdBvnPath, IID__cBrevon, LOCALE_USER_DEFAULT,
                              DISPATCH_PROPERTYGET, &noArguments, &result, nullptr, nullptr));
    EXPECT_EQ(VT_EMPTY, result.vt);

    // A put without its value fails (the platform picks the code) and changes nothing.
    Bstr kept(L"C:\\kept.txt");
    ASSERT_HR(S_OK, object_->put_sBvnPath(kept.get()));
    EXPECT_TRUE(
        FAILED(object_->Invoke(kDispIdBvnPath, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT,
                               &noArguments, nullptr, nullptr, nullptr)));
    EXPECT_EQ(L"C:\\kept.txt", ReadByVtable());
}

}  // namespace
}  // namespace brevon::test

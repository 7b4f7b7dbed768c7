// The stand-in add-in manager records the add-in's launcher calls exactly and hands out the
// host application.
#include <windows.h>

#include <gtest/gtest.h>

#include "HostFixture.h"
#include "TestSupport.h"

using brevon::win32::ComPtr;

namespace standin::test {
namespace {

// Stands for the add-in object: IDispatch, and IPowerSolutionAddIn when `isAddIn`.
class FakeAddIn final : public StackObject<FakeAddIn, IDispatch, IPowerSolutionAddIn> {
  public:
    explicit FakeAddIn(bool isAddIn) : isAddIn_(isAddIn) {}
    HRESULT BeforeQueryInterface(REFIID riid) noexcept {
        return !isAddIn_ && riid == IID_IPowerSolutionAddIn ? E_NOINTERFACE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE OnConnect(IAddInManager*, VARIANT_BOOL, LONG,
                                        VARIANT_BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE OnDisconnect(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnResetUserInterface() override { return E_NOTIMPL; }

  private:
    bool isAddIn_;
};

using AddInManagerTest = HostFixture;

TEST_F(AddInManagerTest, RecordsLauncherBitmapCallsExactly) {
    FakeAddIn addIn(true), other(false);
    VARIANT i2, i4, text, empty;
    V_VT(&i2) = VT_I2;
    V_I2(&i2) = 101;
    V_VT(&i4) = VT_I4;
    V_I4(&i4) = 101;
    text = TextVariant(L"101");
    VariantInit(&empty);
    const struct {
        LONG module;
        IDispatch* object;
        VARIANT* bitmap;
        LONG cookie;
        const wchar_t* line;
    } kCases[] = {
        {0x6A000000, &addIn, &i2, 7, L"SetLauncherBitmap(0x6A000000, addIn, VT_I2 101, 7)"},
        {0x10000000, &addIn, &i4, -5, L"SetLauncherBitmap(0x10000000, addIn, VT_I4 101, -5)"},
        {0, &other, &text, 0, L"SetLauncherBitmap(0x00000000, object, VT_BSTR \"101\", 0)"},
        {-1, nullptr, &empty, 2147483647,
         L"SetLauncherBitmap(0xFFFFFFFF, nothing, VT_EMPTY, 2147483647)"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(manager_->SetLauncherBitmap(c.module, c.object, *c.bitmap, c.cookie), S_OK);
    }
    std::vector<std::wstring> expected;
    for (const auto& c : kCases) expected.push_back(c.line);
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(addIn.References(), 0u);  // asked what it is, not kept
    EXPECT_EQ(other.References(), 0u);
    VariantClear(&text);
}

TEST_F(AddInManagerTest, RecordsLaunchersExactly) {
    const struct {
        const wchar_t* text;
        const wchar_t* caption;
        LONG reserved;
        LONG cookie;
        const wchar_t* line;
    } kCases[] = {
        {L"Brevon\r\nLaunches Brevon Add-In", L"Brevon", 0, 7,
         L"AddLauncher(\"Brevon\r\nLaunches Brevon Add-In\", \"Brevon\", 0, 7)"},
        {L"", L" x ", 3, -2147483647 - 1, L"AddLauncher(\"\", \" x \", 3, -2147483648)"},
        {nullptr, nullptr, 0, 0, L"AddLauncher(\"\", \"\", 0, 0)"},
    };
    LONG expectedResult = 0;
    for (const auto& c : kCases) {
        BSTR text = c.text ? SysAllocString(c.text) : nullptr;
        BSTR caption = c.caption ? SysAllocString(c.caption) : nullptr;
        LONG result = 0;
        EXPECT_EQ(manager_->AddLauncher(text, caption, c.reserved, c.cookie, &result), S_OK);
        EXPECT_EQ(result, ++expectedResult);  // each launcher gets the next number
        SysFreeString(text);
        SysFreeString(caption);
    }
    std::vector<std::wstring> expected;
    for (const auto& c : kCases) expected.push_back(c.line);
    EXPECT_EQ(Log(), expected);
}

TEST_F(AddInManagerTest, HandsOutOneApplicationWithTheHostsInterface) {
    const ComPtr<IDispatch> first = Application();
    const ComPtr<IDispatch> second = Application();
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Get(), second.Get());
    ComPtr<IUnknown> application;
    EXPECT_EQ(first->QueryInterface(IID_IHostApplication, application.PutVoid()), S_OK);
    EXPECT_EQ(Log(), (std::vector<std::wstring>{L"GetApplication()", L"GetApplication()"}));
    EXPECT_EQ(manager_->GetApplication(nullptr), E_POINTER);
}

TEST_F(AddInManagerTest, ApplicationOutlivesItsManager) {
    ComPtr<IDispatch> application = Application();
    host_.Reset();
    manager_.Reset();
    VARIANT documents = Get(*application.Get(), L"Documents");
    EXPECT_EQ(V_VT(&documents), VT_DISPATCH);
    VariantClear(&documents);
    const HMODULE module = GetModuleHandleW(kStandInHostModule);
    ASSERT_TRUE(module);
    const auto canUnload = reinterpret_cast<HRESULT(WINAPI*)()>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "DllCanUnloadNow")));
    ASSERT_TRUE(canUnload);
    EXPECT_EQ(canUnload(), S_FALSE);
    application.Reset();
    EXPECT_EQ(canUnload(), S_OK);
}

}  // namespace
}  // namespace standin::test

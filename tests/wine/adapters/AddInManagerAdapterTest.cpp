// The add-in manager adapter against a recording stand-in of the manager.
#include "host/win32/AddInManagerAdapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeDispatch.h"
#include "StatusOf.h"
#include "host/win32/HostIdentifiers.h"
#include "core/Failure.h"

namespace brevon::win32 {
namespace {

using brevon::testing::FakeDispatch;
using brevon::testing::Hex;
using brevon::testing::RecordedVariant;
using brevon::testing::ReturnsNothing;
using brevon::testing::StatusOf;

class FakeAddInManager final : public IAddInManager {
  public:
    struct Launcher {
        std::wstring text, caption;
        LONG reserved, cookie;
    };
    struct Bitmap {
        LONG moduleHandle;
        IDispatch* addIn;
        RecordedVariant bitmapId;
        LONG cookie;
    };

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IAddInManager)) {
            *object = static_cast<IAddInManager*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }

    HRESULT STDMETHODCALLTYPE AddLauncher(BSTR text, BSTR caption, LONG reserved, LONG cookie,
                                          LONG* result) override {
        launchers.push_back({std::wstring(text, SysStringLen(text)),
                             std::wstring(caption, SysStringLen(caption)), reserved, cookie});
        *result = 77;
        return status;
    }
    HRESULT STDMETHODCALLTYPE SetLauncherBitmap(LONG moduleHandle, IDispatch* addIn,
                                                VARIANT bitmapId, LONG cookie) override {
        bitmaps.push_back({moduleHandle, addIn, RecordedVariant(bitmapId), cookie});
        return status;
    }
    HRESULT STDMETHODCALLTYPE GetApplication(IDispatch** result) override {
        *result = application;
        if (application) application->AddRef();
        return status;
    }

    ULONG references = 1;
    HRESULT status = S_OK;
    IDispatch* application = nullptr;
    std::vector<Launcher> launchers;
    std::vector<Bitmap> bitmaps;
};

class AddInManagerAdapterTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // Nothing is held once the adapters are gone.
        EXPECT_EQ(manager_.references, 1u);
        EXPECT_EQ(addIn_.References(), 1u);
        EXPECT_EQ(application_.References(), 1u);
    }

    HMODULE module_ = GetModuleHandleW(nullptr);
    FakeAddInManager manager_;
    FakeDispatch addIn_;
    FakeDispatch application_;
};

TEST_F(AddInManagerAdapterTest, RegistersTheBitmapWithTheModuleAndTheAddIn) {
    AddInManagerAdapter(manager_, module_, addIn_).SetLauncherBitmap(101, -5);
    ASSERT_EQ(manager_.bitmaps.size(), 1u);
    const auto& bitmap = manager_.bitmaps[0];
    EXPECT_EQ(bitmap.moduleHandle, static_cast<LONG>(reinterpret_cast<LONG_PTR>(module_)));
    EXPECT_EQ(bitmap.addIn, static_cast<IDispatch*>(&addIn_));
    EXPECT_EQ(bitmap.bitmapId.Type(), VT_I2);
    EXPECT_EQ(bitmap.bitmapId.Get().iVal, 101);
    EXPECT_EQ(bitmap.cookie, -5);
}

TEST_F(AddInManagerAdapterTest, AddsTheLauncherWithItsTexts) {
    AddInManagerAdapter adapter(manager_, module_, addIn_);
    EXPECT_EQ(adapter.AddLauncher(L"Brevon\r\nLaunches Brevon Add-In", L"Brevon", 0, 42), 77);
    ASSERT_EQ(manager_.launchers.size(), 1u);
    EXPECT_EQ(manager_.launchers[0].text, L"Brevon\r\nLaunches Brevon Add-In");
    EXPECT_EQ(manager_.launchers[0].caption, L"Brevon");
    EXPECT_EQ(manager_.launchers[0].reserved, 0);
    EXPECT_EQ(manager_.launchers[0].cookie, 42);
}

TEST_F(AddInManagerAdapterTest, HandsOutTheApplicationThroughItsInterface) {
    application_.Grant(kHostApplicationIid);
    application_.Member(L"RunCommand", ReturnsNothing());
    manager_.application = &application_;
    std::shared_ptr<HostApplication> host =
        AddInManagerAdapter(manager_, module_, addIn_).GetApplication();
    ASSERT_TRUE(host);
    // It outlives the manager's adapter, and it is the object that the manager handed out.
    host->RunCommand(35010);
    ASSERT_EQ(application_.Calls().size(), 1u);
    EXPECT_EQ(application_.Calls()[0].member, L"RunCommand");
    EXPECT_EQ(application_.References(), 2u);
}

struct RefusalCase {
    const char* label;
    bool handsOutObject;
    bool grantsInterface;
    HRESULT managerStatus;
    Status expected;
};

class AddInManagerRefusalTest : public AddInManagerAdapterTest,
                                public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(AddInManagerRefusalTest, GetApplicationFails) {
    const RefusalCase& refusal = GetParam();
    if (refusal.grantsInterface) application_.Grant(kHostApplicationIid);
    manager_.application = refusal.handsOutObject ? &application_ : nullptr;
    manager_.status = refusal.managerStatus;
    EXPECT_EQ(StatusOf([&] { AddInManagerAdapter(manager_, module_, addIn_).GetApplication(); }),
              Hex(refusal.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, AddInManagerRefusalTest,
    ::testing::Values(RefusalCase{"NotTheApplicationInterface", true, false, S_OK, E_NOINTERFACE},
                      RefusalCase{"NoObject", false, false, S_OK, kObjectNotSet},
                      RefusalCase{"ManagerFails", false, false, E_FAIL, E_FAIL}),
    [](const ::testing::TestParamInfo<RefusalCase>& test) { return test.param.label; });

TEST_F(AddInManagerAdapterTest, PassesOnTheManagersFailures) {
    manager_.status = E_ACCESSDENIED;
    AddInManagerAdapter adapter(manager_, module_, addIn_);
    EXPECT_EQ(StatusOf([&] { adapter.SetLauncherBitmap(101, 1); }), Hex(E_ACCESSDENIED));
    EXPECT_EQ(StatusOf([&] { adapter.AddLauncher(L"a", L"b", 0, 1); }), Hex(E_ACCESSDENIED));
}

}  // namespace
}  // namespace brevon::win32

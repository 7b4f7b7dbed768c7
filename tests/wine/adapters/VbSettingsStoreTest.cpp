// The settings adapter in the real per-user store.
#include "platform/win32/VbSettingsStore.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/Failure.h"
#include "platform/win32/com/Unique.h"
#include "tests/wine/support/StatusAssertions.h"

namespace brevon::win32 {
namespace {

using brevon::testing::StatusOf;

constexpr wchar_t kApp[] = L"Brevon Settings Test";
constexpr wchar_t kAppKey[] = L"Software\\VB and VBA Program Settings\\Brevon Settings Test";
constexpr wchar_t kSectionKey[] =
    L"Software\\VB and VBA Program Settings\\Brevon Settings Test\\General";

class VbSettingsStoreTest : public ::testing::Test {
  protected:
    void TearDown() override {
        RegDeleteKeyW(HKEY_CURRENT_USER, kSectionKey);
        RegDeleteKeyW(HKEY_CURRENT_USER, kAppKey);
    }

    // What the store holds, read past the adapter.
    static std::wstring Stored(const wchar_t* key, DWORD* type) {
        wchar_t data[512] = {};
        DWORD size = sizeof(data);
        const LSTATUS status =
            RegGetValueW(HKEY_CURRENT_USER, kSectionKey, key, RRF_RT_ANY, type, data, &size);
        return status == ERROR_SUCCESS ? std::wstring(data) : L"<missing>";
    }

    VbSettingsStore store_;
};

TEST_F(VbSettingsStoreTest, GivesTheDefaultWhileNothingIsStored) {
    EXPECT_EQ(store_.GetSetting(kApp, L"General", L"PartDirectory", L"C:\\Ruza\\Parts\\"),
              L"C:\\Ruza\\Parts\\");
}

TEST_F(VbSettingsStoreTest, KeepsWhatWasSavedWhereTheRuntimeKeepsIt) {
    store_.SaveSetting(kApp, L"General", L"PartDirectory", L"D:\\Parts");
    EXPECT_EQ(store_.GetSetting(kApp, L"General", L"PartDirectory", L"default"), L"D:\\Parts");
    DWORD type = 0;
    EXPECT_EQ(Stored(L"PartDirectory", &type), L"D:\\Parts");
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

    store_.SaveSetting(kApp, L"General", L"PartDirectory", L"E:\\Other");
    EXPECT_EQ(store_.GetSetting(kApp, L"General", L"PartDirectory", L"default"), L"E:\\Other");
}

TEST_F(VbSettingsStoreTest, KeepsTheEmptyTextAndLongTexts) {
    store_.SaveSetting(kApp, L"General", L"PartDirectory", L"");
    EXPECT_EQ(store_.GetSetting(kApp, L"General", L"PartDirectory", L"default"), L"");
    const std::wstring longText(1000, L'\x00E9');
    store_.SaveSetting(kApp, L"General", L"PartDirectory", longText);
    EXPECT_EQ(store_.GetSetting(kApp, L"General", L"PartDirectory", L"default"), longText);
}

TEST_F(VbSettingsStoreTest, GivesTheDefaultForAValueThatIsNoString) {
    store_.SaveSetting(kApp, L"General", L"Other", L"x");
    UniqueKey key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSectionKey, 0, KEY_SET_VALUE, key.Put()),
              ERROR_SUCCESS);
    const DWORD number = 7;
    RegSetValueExW(key.Get(), L"PartDirectory", 0, REG_DWORD,
                   reinterpret_cast<const BYTE*>(&number), sizeof(number));
    EXPECT_EQ(store_.GetSetting(kApp, L"General", L"PartDirectory", L"default"), L"default");
}

// Names that name no value of the store, and one the registry refuses: reading gives the
// default, saving fails with the status and leaves what was stored.
struct GuardCase {
    const char* label;
    std::wstring app, section, key;
    Status saved;
};

class VbSettingsStoreGuardTest : public VbSettingsStoreTest,
                                 public ::testing::WithParamInterface<GuardCase> {};

TEST_P(VbSettingsStoreGuardTest, RefusesTheNamesAndKeepsWhatIsStored) {
    const GuardCase& c = GetParam();
    store_.SaveSetting(kApp, L"General", L"PartDirectory", L"D:\\Kept");
    EXPECT_EQ(store_.GetSetting(c.app, c.section, c.key, L"default"), L"default");
    EXPECT_HR(c.saved, StatusOf([&] { store_.SaveSetting(c.app, c.section, c.key, L"x"); }));
    DWORD type = 0;
    EXPECT_EQ(Stored(L"PartDirectory", &type), L"D:\\Kept");
}

// The registry takes no key name longer than 255 characters.
const std::wstring kOverlong(300, L's');

INSTANTIATE_TEST_SUITE_P(
    Names, VbSettingsStoreGuardTest,
    ::testing::Values(GuardCase{"EmptyApplication", L"", L"General", L"PartDirectory",
                                kInvalidArgument},
                      GuardCase{"EmptySection", kApp, L"", L"PartDirectory", kInvalidArgument},
                      GuardCase{"EmptyKey", kApp, L"General", L"", kInvalidArgument},
                      GuardCase{"ZeroInTheSection", kApp, std::wstring(L"Gen\0eral", 8),
                                L"PartDirectory", kInvalidArgument},
                      GuardCase{"ZeroInTheKey", kApp, L"General",
                                std::wstring(L"PartDirectory\0x", 15), kInvalidArgument},
                      GuardCase{"OverlongSection", kApp, kOverlong, L"PartDirectory",
                                static_cast<Status>(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER))}),
    [](const ::testing::TestParamInfo<GuardCase>& test) { return test.param.label; });

}  // namespace
}  // namespace brevon::win32

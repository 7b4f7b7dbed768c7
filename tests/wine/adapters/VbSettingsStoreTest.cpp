// The settings adapter in the real per-user store.
#include "platform/win32/VbSettingsStore.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "StatusOf.h"
#include "core/Failure.h"

namespace brevon::win32 {
namespace {

using brevon::testing::Hex;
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
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSectionKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    const DWORD number = 7;
    RegSetValueExW(key, L"PartDirectory", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                   sizeof(number));
    RegCloseKey(key);
    EXPECT_EQ(store_.GetSetting(kApp, L"General", L"PartDirectory", L"default"), L"default");
}

TEST_F(VbSettingsStoreTest, FailsWithTheRegistrysStatus) {
    // The registry takes no key name longer than 255 characters.
    const std::wstring tooLong(300, L's');
    EXPECT_EQ(StatusOf([&] { store_.SaveSetting(kApp, tooLong, L"PartDirectory", L"x"); }),
              Hex(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER)));
    EXPECT_EQ(store_.GetSetting(kApp, tooLong, L"PartDirectory", L"default"), L"default");
}

TEST_F(VbSettingsStoreTest, RefusesNamesThatNameNoValue) {
    EXPECT_EQ(store_.GetSetting(L"", L"General", L"PartDirectory", L"default"), L"default");
    EXPECT_EQ(StatusOf([&] { store_.SaveSetting(kApp, L"", L"PartDirectory", L"x"); }),
              Hex(kInvalidArgument));
}

}  // namespace
}  // namespace brevon::win32

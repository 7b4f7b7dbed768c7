// The registry adapter against values that the test writes into the real local-machine hive.
#include "platform/win32/Win32Registry.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "platform/win32/com/Unique.h"

namespace brevon::win32 {
namespace {

constexpr char kKey[] = "Software\\Brevon Tests\\Registry";

struct ValueCase {
    const char* label;
    DWORD type;
    std::string bytes;  // exactly as stored, terminating zero included or not
    std::optional<std::wstring> expected;
    friend std::ostream& operator<<(std::ostream& out, const ValueCase& value) {
        return out << value.label;
    }
};

class Win32RegistryTest : public ::testing::TestWithParam<ValueCase> {
  protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  key_.Put(), nullptr),
                  ERROR_SUCCESS);
    }
    static void TearDownTestSuite() {
        key_.Reset();
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
    }
    static inline UniqueKey key_;
};

std::string WithZero(std::string text) {
    return text.append(1, '\0');
}

TEST_P(Win32RegistryTest, ReadsPlainStringsOnly) {
    const ValueCase& value = GetParam();
    // Not followed by a zero, or the registry would store one with a string that lacks it.
    const std::string data = value.bytes + "X";
    ASSERT_EQ(RegSetValueExA(key_.Get(), value.label, 0, value.type,
                             reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(value.bytes.size())),
              ERROR_SUCCESS);
    const auto opened = Win32Registry().OpenLocalMachineKey(L"Software\\Brevon Tests\\Registry");
    ASSERT_TRUE(opened);
    const std::wstring name(value.label, value.label + strlen(value.label));
    EXPECT_EQ(opened->ReadString(name), value.expected);
}

const std::string kLong(400, 'x');

INSTANTIATE_TEST_SUITE_P(
    Values, Win32RegistryTest,
    ::testing::Values(
        ValueCase{"Folder", REG_SZ, WithZero("D:\\Arm"), L"D:\\Arm"},
        ValueCase{"TrailingBackslash", REG_SZ, WithZero("D:\\Arm\\"), L"D:\\Arm\\"},
        ValueCase{"Expandable", REG_EXPAND_SZ, WithZero("%TEMP%"), std::nullopt},
        ValueCase{"Number", REG_DWORD, std::string(4, '\1'), std::nullopt},
        ValueCase{"Overlong", REG_SZ, WithZero(kLong), std::wstring(kLong.begin(), kLong.end())},
        ValueCase{"Exactly254", REG_SZ, WithZero(std::string(254, 'y')), std::wstring(254, L'y')},
        ValueCase{"Empty", REG_SZ, WithZero(""), L""}, ValueCase{"SizeZero", REG_SZ, "", L""},
        ValueCase{"Unterminated", REG_SZ, "D:\\Arm", L"D:\\Arm"}),
    [](const ::testing::TestParamInfo<ValueCase>& test) { return test.param.label; });

TEST_F(Win32RegistryTest, AMissingValueIsNothing) {
    const auto opened = Win32Registry().OpenLocalMachineKey(L"Software\\Brevon Tests\\Registry");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->ReadString(L"Directory"), std::nullopt);
}

TEST(Win32Registry, OpensNoMissingKey) {
    Win32Registry registry;
    EXPECT_FALSE(registry.OpenLocalMachineKey(L"Software\\Brevon Tests\\No Such Key"));
    // A name that the single-byte functions cannot carry opens nothing either.
    EXPECT_FALSE(registry.OpenLocalMachineKey(std::wstring(L"Software\0Tarvik", 15)));
}

}  // namespace
}  // namespace brevon::win32

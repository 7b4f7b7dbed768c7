// The registry adapter against values that the test writes into the real local-machine hive.
#include "platform/win32/Win32Registry.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "platform/win32/com/Unique.h"
#include "platform/win32/com/Wow64.h"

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
    const auto opened = Win32Registry().OpenLocalMachineKey(L"Software\\Brevon Tests\\Registry",
                                                            RegistryView::Bits32);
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
    const auto opened = Win32Registry().OpenLocalMachineKey(L"Software\\Brevon Tests\\Registry",
                                                            RegistryView::Bits32);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->ReadString(L"Directory"), std::nullopt);
}

TEST(Win32Registry, OpensNoMissingKey) {
    Win32Registry registry;
    for (const RegistryView view : {RegistryView::Bits32, RegistryView::Bits64}) {
        // Not there, which alone lets the lookup go on to the other view.
        KeyOpenFailure failure = KeyOpenFailure::Refused;
        EXPECT_FALSE(
            registry.OpenLocalMachineKey(L"Software\\Brevon Tests\\No Such Key", view, &failure));
        EXPECT_EQ(failure, KeyOpenFailure::NotThere);
        // A name that the single-byte functions cannot carry opens nothing either.
        EXPECT_FALSE(registry.OpenLocalMachineKey(std::wstring(L"Software\0Tarvik", 15), view));
    }
}

// A key written by a 32-bit program (KEY_WOW64_32KEY) and one written by a 64-bit program
// (KEY_WOW64_64KEY): on 64-bit Windows each is in its own view only; 32-bit Windows ignores
// both flags, writes each into its one view, and has no 64-bit view to open.
TEST(Win32Registry, OpensEachViewWhereThePlatformHasIt) {
    struct ViewCase {
        const char* key;
        REGSAM writtenWith;
        bool in32;
        bool in64;
    };
    const bool wow64 = RunsInThe32BitLayer();
    const ViewCase cases[] = {
        {"Software\\Brevon Tests\\Written32", KEY_WOW64_32KEY, true, false},
        {"Software\\Brevon Tests\\Written64", KEY_WOW64_64KEY, !wow64, wow64},
    };
    Win32Registry registry;
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.key);
        UniqueKey written;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, c.key, 0, nullptr, 0,
                                  KEY_ALL_ACCESS | c.writtenWith, nullptr, written.Put(), nullptr),
                  ERROR_SUCCESS);
        const std::wstring path(c.key, c.key + strlen(c.key));
        EXPECT_EQ(registry.OpenLocalMachineKey(path, RegistryView::Bits32) != nullptr, c.in32);
        EXPECT_EQ(registry.OpenLocalMachineKey(path, RegistryView::Bits64) != nullptr, c.in64);
        written.Reset();
        RegDeleteKeyExA(HKEY_LOCAL_MACHINE, c.key, c.writtenWith, 0);
    }
}

}  // namespace
}  // namespace brevon::win32

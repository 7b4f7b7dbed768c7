#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lookup/mRegistryStuff.h"
#include "tests/unit/Fakes.h"

namespace brevon {
namespace {

using fakes::FakePorts;

const std::wstring kKey = L"Software\\Tarvik\\Orvanis\\2.2\\General";
const std::string kOpen = "registry.OpenLocalMachineKey(Software\\Tarvik\\Orvanis\\2.2\\General)";
const std::string kOpen64 =
    "registry.OpenLocalMachineKey(Software\\Tarvik\\Orvanis\\2.2\\General, 64-bit view)";
const std::string kRead = "key#1.ReadString(Directory)";
const std::string kClose = "key#1.Close()";
const std::string kMissingEntryBox =
    "boxes.Show(ERROR: Cannot Find Registry Entry For Active Armdata Folder!\r\n"
    "Ensure Orvanis Is Correctly Installed., Error, Exclamation)";

enum class Entry { Missing, KeyOnly, String, OtherType };

struct LookupCase {
    const char* what;
    Entry entry;
    std::wstring data;
    std::wstring path;
    std::vector<std::string> log;
};

TEST(GetBvnPath, BuildsThePathFromAPlainStringAndNothingElse) {
    const LookupCase cases[] = {
        {"folder",
         Entry::String,
         L"D:\\Arm",
         L"D:\\Arm\\Armdata\\Brevon.txt",
         {kOpen, kRead, kClose}},
        {"trailing backslash kept",
         Entry::String,
         L"D:\\Arm\\",
         L"D:\\Arm\\\\Armdata\\Brevon.txt",
         {kOpen, kRead, kClose}},
        {"empty string", Entry::String, L"", L"\\Armdata\\Brevon.txt", {kOpen, kRead, kClose}},
        {"no value", Entry::KeyOnly, L"", L"", {kOpen, kRead, kClose}},
        {"expandable string", Entry::OtherType, L"%ARM%", L"", {kOpen, kRead, kClose}},
        {"no key in either view: told every time",
         Entry::Missing,
         L"",
         L"",
         {kOpen, kOpen64, kMissingEntryBox}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakePorts f;
        if (c.entry == Entry::KeyOnly) f.registry.AddKey(kKey);
        if (c.entry == Entry::String) f.registry.SetString(kKey, L"Directory", c.data);
        if (c.entry == Entry::OtherType) f.registry.SetOtherType(kKey, L"Directory", c.data);

        for (int call = 1; call <= 2; ++call) {
            f.log.Clear();
            EXPECT_EQ(mRegistryStuff::GetBvnPath(f.registry, f.boxes), c.path);
            // Closed before the lookup returns, not at some later point.
            EXPECT_EQ(f.registry.OpenKeys(), 0);
            std::vector<std::string> expected = c.log;
            for (auto& line : expected) {
                if (line == kRead) line = "key#" + std::to_string(call) + ".ReadString(Directory)";
                if (line == kClose) line = "key#" + std::to_string(call) + ".Close()";
            }
            EXPECT_EQ(f.log.Lines(), expected) << "call " << call;
        }
    }
}

// The 32-bit view is the add-in's own; the 64-bit one is asked only when the key is not there.
TEST(GetBvnPath, TakesTheKeyOfThe64BitViewOnlyWhenThe32BitOneHasNone) {
    enum Views { Only32 = 1, Only64 = 2, Both = 3, Denied32With64 = 4 };
    struct ViewCase {
        const char* what;
        Views views;
        std::wstring path;
        std::vector<std::string> log;
    };
    const ViewCase cases[] = {
        {"32-bit view only", Only32, L"D:\\Arm32\\Armdata\\Brevon.txt", {kOpen, kRead, kClose}},
        {"64-bit view only",
         Only64,
         L"D:\\Arm64\\Armdata\\Brevon.txt",
         {kOpen, kOpen64, kRead, kClose}},
        {"both: the 32-bit one wins",
         Both,
         L"D:\\Arm32\\Armdata\\Brevon.txt",
         {kOpen, kRead, kClose}},
        {"32-bit key there and refused: as on 32-bit Windows, the 64-bit one is not asked",
         Denied32With64,
         L"",
         {kOpen, kMissingEntryBox}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakePorts f;
        if (c.views & Only32) f.registry.SetString(kKey, L"Directory", L"D:\\Arm32");
        if (c.views & (Only64 | Denied32With64))
            f.registry.SetString(kKey, L"Directory", L"D:\\Arm64", RegistryView::Bits64);
        if (c.views & Denied32With64) f.registry.DenyKey(kKey);

        EXPECT_EQ(mRegistryStuff::GetBvnPath(f.registry, f.boxes), c.path);
        EXPECT_EQ(f.log.Lines(), c.log);
        EXPECT_EQ(f.registry.OpenKeys(), 0);
    }
}

// What the 64-bit view holds counts only when the key is missing from the 32-bit one: a key
// there without its value is the add-in's key, as on a station without that view.
TEST(GetBvnPath, KeepsTheKeyOfThe32BitViewEvenWithoutItsValue) {
    FakePorts f;
    f.registry.AddKey(kKey);
    f.registry.SetString(kKey, L"Directory", L"D:\\Arm64", RegistryView::Bits64);

    EXPECT_EQ(mRegistryStuff::GetBvnPath(f.registry, f.boxes), L"");
    EXPECT_EQ(f.log.Lines(), (std::vector<std::string>{kOpen, kRead, kClose}));
    EXPECT_TRUE(f.boxes.shown.empty());
}

TEST(GetBvnPath, ClosesTheKeyWhenTheReadFails) {
    FakePorts f;
    f.registry.SetString(kKey, L"Directory", L"D:\\Arm");
    f.log.At(kRead).Fail(kUnexpected);

    EXPECT_THROW(mRegistryStuff::GetBvnPath(f.registry, f.boxes), Failure);
    EXPECT_EQ(f.registry.OpenKeys(), 0);
    EXPECT_EQ(f.log.Lines(), (std::vector<std::string>{kOpen, kRead, kClose}));
    EXPECT_TRUE(f.boxes.shown.empty());
}

}  // namespace
}  // namespace brevon

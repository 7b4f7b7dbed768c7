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
        {"no key: told every time", Entry::Missing, L"", L"", {kOpen, kMissingEntryBox}},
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

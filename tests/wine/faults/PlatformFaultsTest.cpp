// The platform's own faults under the real DLL: the part-change file held by another handle,
// a folder where the file should be, a read-only file, and folders on a drive that does not
// exist. Each case checks what the user and the host get, and that the add-in holds and
// leaves nothing once disconnected.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/wine/faults/CheckedRun.h"
#include "tests/wine/faults/Station.h"
#include "tests/wine/integration/Machine.h"
#include "tests/wine/support/DialogDriver.h"
#include "tests/wine/support/Handles.h"
#include "tests/wine/support/StatusAssertions.h"

namespace brevon::faults {
namespace {

using namespace integration;

constexpr HRESULT kPermissionDenied = static_cast<HRESULT>(0x800A0046);
constexpr wchar_t kMissingFolderBox[] =
    L"box \"Error\" information \"Cannot Find the Parts Directory.\r\nPlease Locate the "
    L"Directory\"";

const std::vector<std::wstring> kP100Opened = {
    L"ActiveDocument", L"Documents",
    L"Open(\"C:\\Parts\\P100\\P100.pwi\", missing, missing, missing)", L"RunCommand(35010)",
    L"RunCommand(35005)"};

// A drive letter that names no drive here, as "Q:".
std::wstring MissingDrive() {
    const DWORD drives = GetLogicalDrives();
    for (wchar_t letter = L'Y'; letter > L'D'; --letter) {
        if (!(drives & (1u << (letter - L'A')))) return std::wstring(1, letter) + L":";
    }
    return L"B:";
}

// The file opened as another program holds it: no sharing at all.
testing::UniqueFile Lock(const std::wstring& path) {
    testing::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(file) << "locking the file, error " << GetLastError();
    return file;
}

void ConnectQuietly(World& world) {
    Station::Get().Clear();
    ASSERT_HR(S_OK, world.Connect());
    ASSERT_EQ(world.connectAnswer, VARIANT_TRUE);
    world.Settle();
    Station::Get().Clear();
}

struct PlatformCase {
    const char* name;
    std::function<void()> machine;
    std::function<void(World&)> steps;
};

void PrintTo(const PlatformCase& c, std::ostream* out) {
    *out << c.name;
}

const PlatformCase kCases[] = {
    {"PartChangeFileLockedByAnotherHandle", nullptr,
     [](World& world) {
         ASSERT_NO_FATAL_FAILURE(ConnectQuietly(world));
         const LONG before = world.EventsFired();
         ASSERT_NO_FATAL_FAILURE(WriteWholeFile(kBvnPath, PartChangeLine("P100")));
         {
             // Locked before the add-in sees the change: it cannot read the file.
             const testing::UniqueFile lock = Lock(kBvnPath);
             EXPECT_TRUE(world.SettleAfter(before));
             EXPECT_EQ(Station::Get().Actions(), std::vector<std::wstring>());
             const std::vector<HRESULT> answers = Station::Get().EventAnswers();
             ASSERT_FALSE(answers.empty());
             EXPECT_TRUE(FAILED(answers.front())) << "the event answered success unread";
             EXPECT_TRUE(FileExists(kBvnPath)) << "deleted unread";
         }
         // Once the writer lets go, the next change is handled.
         Station::Get().Clear();
         EXPECT_TRUE(world.NamePart(PartChangeLine("P100")));
         EXPECT_EQ(Station::Get().Actions(), kP100Opened);
         EXPECT_FALSE(FileExists(kBvnPath));
     }},
    {"StalePartChangeFileLockedAtConnect",
     [] { ASSERT_NO_FATAL_FAILURE(WriteWholeFile(kBvnPath, PartChangeLine("P100"))); },
     [](World& world) {
         {
             const testing::UniqueFile lock = Lock(kBvnPath);
             const HRESULT connected = world.Connect();
             EXPECT_TRUE(FAILED(connected)) << "the locked file cannot have been deleted";
             EXPECT_TRUE(FileExists(kBvnPath));
             // The launcher stays registered and the watcher running.
             EXPECT_EQ(world.Held().application, 1);
             EXPECT_EQ(world.Held().sinks, 1);
         }
         Station::Get().Clear();
         EXPECT_TRUE(world.NamePart(PartChangeLine("P100")));
         EXPECT_EQ(Station::Get().Actions(), kP100Opened);
     }},
    {"FolderNamedLikeThePartChangeFile", [] { ASSERT_NO_FATAL_FAILURE(MakeFolder(kBvnPath)); },
     [](World& world) {
         ASSERT_NO_FATAL_FAILURE(ConnectQuietly(world));
         // The file is written and, before the add-in sees the change, replaced by a folder
         // again: the events find no file, and the folder is neither read nor deleted.
         const LONG before = world.EventsFired();
         ASSERT_NO_FATAL_FAILURE(RemoveTree(kBvnPath));
         ASSERT_NO_FATAL_FAILURE(WriteWholeFile(kBvnPath, PartChangeLine("P100")));
         ASSERT_TRUE(DeleteFileW(kBvnPath));
         ASSERT_NO_FATAL_FAILURE(MakeFolder(kBvnPath));
         EXPECT_TRUE(world.SettleAfter(before));
         EXPECT_EQ(Station::Get().Actions(), std::vector<std::wstring>());
         ExpectEventsAnswered(S_OK);
         EXPECT_NE(GetFileAttributesW(kBvnPath) & FILE_ATTRIBUTE_DIRECTORY, 0u);
     }},
    {"ReadOnlyPartChangeFile", nullptr,
     [](World& world) {
         ASSERT_NO_FATAL_FAILURE(ConnectQuietly(world));
         const LONG before = world.EventsFired();
         ASSERT_NO_FATAL_FAILURE(WriteWholeFile(kBvnPath, PartChangeLine("P100")));
         ASSERT_NO_FATAL_FAILURE(SetReadOnly(kBvnPath, true));
         EXPECT_TRUE(world.SettleAfter(before));
         EXPECT_EQ(Station::Get().Actions(), std::vector<std::wstring>());
         ExpectEventsAnswered(kPermissionDenied);
         EXPECT_TRUE(FileExists(kBvnPath));
         ASSERT_NO_FATAL_FAILURE(SetReadOnly(kBvnPath, false));
         Station::Get().Clear();
         EXPECT_TRUE(world.NamePart(PartChangeLine("P100")));
         EXPECT_EQ(Station::Get().Actions(), kP100Opened);
     }},
    {"ReadOnlyStaleFileAtConnect",
     [] {
         ASSERT_NO_FATAL_FAILURE(WriteWholeFile(kBvnPath, PartChangeLine("P100")));
         ASSERT_NO_FATAL_FAILURE(SetReadOnly(kBvnPath, true));
     },
     [](World& world) {
         EXPECT_HR(kPermissionDenied, world.Connect());
         EXPECT_TRUE(FileExists(kBvnPath));
         EXPECT_EQ(world.Held().application, 1);
         EXPECT_EQ(world.Held().sinks, 1);
     }},
    {"PartsFolderOnADriveThatDoesNotExist",
     [] { ASSERT_NO_FATAL_FAILURE(SetPartDirectorySetting(MissingDrive() + L"\\Parts")); },
     [](World& world) {
         Station::Get().Clear();
         {
             testing::DialogDriver user(testing::DialogDriver::Answer(
                 std::nullopt, testing::DialogDriver::Button::Cancel));
             EXPECT_HR(S_OK, world.Connect());
             EXPECT_EQ(user.Stop(), "");
             EXPECT_TRUE(user.Answered());
         }
         const std::vector<std::wstring> actions = Station::Get().Actions();
         ASSERT_GE(actions.size(), 2u);
         EXPECT_EQ(actions[actions.size() - 2], kMissingFolderBox);
         EXPECT_EQ(actions.back(), L"window \"Brevon Parts Directory\"");
         Station::Get().Clear();
         EXPECT_TRUE(world.NamePart(PartChangeLine("P100")));
         EXPECT_EQ(Station::Get().Actions(),
                   (std::vector<std::wstring>{L"ActiveDocument",
                                              L"box \"Error\" exclamation \"Cannot Find The "
                                              L"Folder " +
                                                  MissingDrive() + L"\\Parts\\P100\\P100.pwi\""}));
         ExpectEventsAnswered(S_OK);
     }},
    {"ArmFolderOnADriveThatDoesNotExist",
     [] { ASSERT_NO_FATAL_FAILURE(SetArmDirectory(MissingDrive() + L"\\Arm")); },
     [](World& world) {
         Station::Get().Clear();
         EXPECT_HR(S_OK, world.Connect());
         const std::wstring path = MissingDrive() + L"\\Arm\\Armdata\\Brevon.txt";
         EXPECT_EQ(world.BvnPath(), path);
         const std::vector<std::wstring> actions = Station::Get().Actions();
         ASSERT_FALSE(actions.empty());
         EXPECT_EQ(actions.back(), L"Watch(\"" + path + L"\", 0)") << "no box, no dialog";
         EXPECT_EQ(world.Held().sinks, 1);
     }},
};

class PlatformFaults : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(PlatformFaults, EndAsTheFailureTablesSayAndLeaveNothing) {
    const PlatformCase& c = GetParam();
    RunChecked(c.name, "platform", c.machine, c.steps);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlatformFaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PlatformCase>& param) {
                             return param.param.name;
                         });

}  // namespace
}  // namespace brevon::faults

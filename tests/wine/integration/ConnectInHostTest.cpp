// OnConnect and OnDisconnect of the real DLL against the stand-in host and watcher, with the
// real file-system object, registry, settings store, message boxes and dialog.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "AddInFixture.h"
#include "Machine.h"
#include "platform/win32/com/Wow64.h"
#include "tests/wine/support/DialogDriver.h"
#include "tests/wine/support/StatusAssertions.h"
#include "tests/wine/support/StoredPartDirectory.h"

namespace brevon::integration {
namespace {

constexpr HRESULT kPermissionDenied = static_cast<HRESULT>(0x800A0046);

const std::wstring kP100Opened[] = {
    L"ActiveDocument",
    L"Documents",
    L"Open(\"C:\\Parts\\P100\\P100.pwi\", missing, missing, missing)",
    L"RunCommand(35010)",
    L"RunCommand(35005)",
};

// The manager's three calls and the watcher's two, as every connect makes them.
std::vector<std::wstring> ConnectCalls(LONG cookie, const std::wstring& watched) {
    const std::wstring tail = L", " + std::to_wstring(cookie) + L")";
    return {
        L"SetLauncherBitmap(" + ModuleHandleText() + L", addIn, VT_I2 101" + tail,
        L"GetApplication()",
        L"AddLauncher(\"Brevon\r\nLaunches Brevon Add-In\", \"Brevon\", 0" + tail,
        L"CreateFileWatcher()",
        L"Watch(\"" + watched + L"\", 0)",
    };
}

class ConnectTest : public AddInFixture {
  protected:
    void ExpectNothingHeld() {
        EXPECT_EQ(References(StandInObjectAddInManager), 2) << "only the test's own two";
        EXPECT_EQ(References(StandInObjectApplication), 0);
        EXPECT_EQ(References(StandInObjectDocuments), 0);
        EXPECT_EQ(References(StandInObjectDocument), 0);
        EXPECT_EQ(References(StandInObjectFileWatcher), 0);
        EXPECT_EQ(References(StandInObjectWatcherSink), 0);
    }
};

TEST_F(ConnectTest, RegistersTheLauncherWatchesTheFileAndDeletesAStaleOneUnread) {
    ASSERT_NO_FATAL_FAILURE(WriteWholeFile(kBvnPath, PartChangeLine("P100")));
    const LONG eventsBefore = World().EventsFired();

    ASSERT_HR(S_OK, Connect(-20));
    EXPECT_EQ(ConnectAnswer(), VARIANT_TRUE);
    EXPECT_EQ(Actions(), ConnectCalls(-20, kBvnPath));
    EXPECT_FALSE(FileExists(kBvnPath)) << "the stale part-change file";
    EXPECT_EQ(BvnPath(), kBvnPath);

    EXPECT_EQ(References(StandInObjectAddInManager), 2) << "no reference kept on the manager";
    EXPECT_EQ(References(StandInObjectApplication), 1);
    EXPECT_GT(References(StandInObjectFileWatcher), 0);
    EXPECT_EQ(References(StandInObjectWatcherSink), 1);

    // The deletion is a change the watcher reports; the file is gone, so nothing happens.
    EXPECT_TRUE(World().SettleAfter(eventsBefore)) << "no event for the deletion";
    EXPECT_EQ(Actions(), ConnectCalls(-20, kBvnPath)) << "the stale part must not be opened";
    faults::ExpectEventsAnswered(S_OK);
}

TEST_F(ConnectTest, DisconnectReleasesEverythingAndClearsThePath) {
    ASSERT_HR(S_OK, Connect());
    ClearJournal();

    ASSERT_HR(S_OK, Disconnect());
    ExpectNothingHeld();
    EXPECT_EQ(BvnPath(), L"");
    EXPECT_EQ(testing::StoredPartDirectory(), std::optional<std::wstring>(kPartsFolder));
    EXPECT_EQ(Actions(), std::vector<std::wstring>()) << "no call on the manager or the host";
}

// The key in neither registry view (32-bit Windows has the one).
TEST_F(ConnectTest, MissingArmEntryShowsItsBoxOnceAndConnectsOnTheEmptyPath) {
    RemoveArmKey();

    ASSERT_HR(S_OK, Connect());
    EXPECT_EQ(ConnectAnswer(), VARIANT_TRUE);
    std::vector<std::wstring> expected = ConnectCalls(7, L"");
    expected.insert(expected.begin() + 3,
                    L"box \"Error\" exclamation \"ERROR: Cannot Find Registry Entry For Active "
                    L"Armdata Folder!\r\nEnsure Orvanis Is Correctly Installed.\"");
    EXPECT_EQ(Actions(), expected);
    EXPECT_EQ(BvnPath(), L"");
}

TEST_F(ConnectTest, ReadOnlyStaleFileFailsConnectWithTheLauncherAndTheWatcherInPlace) {
    ASSERT_NO_FATAL_FAILURE(WriteWholeFile(kBvnPath, PartChangeLine("P100")));
    ASSERT_NO_FATAL_FAILURE(SetReadOnly(kBvnPath, true));

    EXPECT_HR(kPermissionDenied, Connect());
    EXPECT_EQ(Actions(), ConnectCalls(7, kBvnPath));
    EXPECT_TRUE(FileExists(kBvnPath));
    EXPECT_EQ(References(StandInObjectWatcherSink), 1);

    // The watcher runs and the application is held: the next part change is handled.
    ASSERT_NO_FATAL_FAILURE(SetReadOnly(kBvnPath, false));
    ClearJournal();
    EXPECT_TRUE(World().NamePart(PartChangeLine("P100")));
    EXPECT_EQ(Actions(), std::vector<std::wstring>(std::begin(kP100Opened), std::end(kP100Opened)));

    ASSERT_HR(S_OK, Disconnect());
    ExpectNothingHeld();
}

// The parts folder is missing at connect: the box, then the dialog; what the user answers
// there decides the setting and the parts directory that the next part change uses.
struct MissingFolderCase {
    const char* name;
    std::optional<std::wstring> storedBefore;
    std::wstring typed;
    testing::DialogDriver::Button button;
    std::optional<std::wstring> storedAfter;
    std::vector<std::wstring> partChange;  // what naming P100 then does
};

void PrintTo(const MissingFolderCase& c, std::ostream* out) {
    *out << c.name;
}

class ConnectWithoutPartsFolderTest : public ConnectTest,
                                      public ::testing::WithParamInterface<MissingFolderCase> {};

TEST_P(ConnectWithoutPartsFolderTest, ShowsTheBoxThenTheDialogAndConnects) {
    const MissingFolderCase& c = GetParam();
    if (c.storedBefore) {
        ASSERT_NO_FATAL_FAILURE(SetPartDirectorySetting(*c.storedBefore));
    } else {
        RemovePartDirectorySetting();
    }

    HRESULT connected = E_FAIL;
    std::string problems;
    std::wstring typed;
    {
        testing::DialogDriver dialog(testing::DialogDriver::Answer(c.typed, c.button, {}, &typed));
        connected = Connect();
        problems = dialog.Finish();
    }
    ASSERT_HR(S_OK, connected);
    EXPECT_EQ(ConnectAnswer(), VARIANT_TRUE);
    EXPECT_EQ(problems, "");
    EXPECT_EQ(typed, c.typed);
    std::vector<std::wstring> expected = ConnectCalls(7, kBvnPath);
    expected.push_back(
        L"box \"Error\" information \"Cannot Find the Parts Directory.\r\nPlease Locate the "
        L"Directory\"");
    expected.push_back(L"window \"Brevon Parts Directory\"");
    EXPECT_EQ(Actions(), expected);
    EXPECT_EQ(testing::StoredPartDirectory(), c.storedAfter);

    ClearJournal();
    EXPECT_TRUE(World().NamePart(PartChangeLine("P100")));
    EXPECT_EQ(Actions(), c.partChange);
}

INSTANTIATE_TEST_SUITE_P(
    DialogAnswers, ConnectWithoutPartsFolderTest,
    ::testing::Values(MissingFolderCase{"TypedFolderAndOK",
                                        L"C:\\Missing\\Parts",
                                        L"C:\\Parts",
                                        testing::DialogDriver::Button::OK,
                                        L"C:\\Parts",
                                        {std::begin(kP100Opened), std::end(kP100Opened)}},
                      MissingFolderCase{"DefaultFolderAndCancel",
                                        std::nullopt,
                                        L"C:\\Parts",
                                        testing::DialogDriver::Button::Cancel,
                                        std::nullopt,
                                        {L"ActiveDocument",
                                         L"box \"Error\" exclamation \"Cannot Find The Folder "
                                         L"C:\\Ruza\\Parts\\\\P100\\P100.pwi\""}}),
    [](const ::testing::TestParamInfo<MissingFolderCase>& param) { return param.param.name; });

// Where the add-in finds the arm software's entry: in the registry's 32-bit view, its own, and
// when the key is not there, in the 64-bit view, where a 64-bit program of the arm software
// writes it. Then a part named in the Armdata folder of the folder found opens. (In neither view:
// MissingArmEntryShowsItsBoxOnceAndConnectsOnTheEmptyPath.)
struct ArmEntryViewCase {
    const char* name;
    bool in32;             // C:\Arm, as a 32-bit program writes it
    bool in64;             // C:\Arm64, as a 64-bit program writes it
    const wchar_t* found;  // the folder the add-in takes
};

void PrintTo(const ArmEntryViewCase& c, std::ostream* out) {
    *out << c.name;
}

class ConnectArmEntryViewTest : public ConnectTest,
                                public ::testing::WithParamInterface<ArmEntryViewCase> {};

TEST_P(ConnectArmEntryViewTest, TakesTheFolderOfTheFirstViewThatHoldsTheKey) {
    const ArmEntryViewCase& c = GetParam();
    if (c.in64 && !win32::RunsInThe32BitLayer())
        GTEST_SKIP() << "32-bit Windows has no 64-bit view";
    RemoveArmKey();
    if (c.in32) {
        ASSERT_NO_FATAL_FAILURE(SetArmDirectory(kArmFolder, RegistryView::Bits32));
    }
    if (c.in64) {
        ASSERT_NO_FATAL_FAILURE(SetArmDirectory(L"C:\\Arm64", RegistryView::Bits64));
        ASSERT_NO_FATAL_FAILURE(MakeFolder(L"C:\\Arm64\\Armdata"));
    }

    ASSERT_HR(S_OK, Connect());
    EXPECT_EQ(ConnectAnswer(), VARIANT_TRUE);
    const std::wstring bvnPath = std::wstring(c.found) + L"\\Armdata\\Brevon.txt";
    EXPECT_EQ(Actions(), ConnectCalls(7, bvnPath));
    EXPECT_EQ(BvnPath(), bvnPath);

    ClearJournal();
    const LONG before = World().EventsFired();
    ASSERT_NO_FATAL_FAILURE(WriteWholeFile(bvnPath, PartChangeLine("P100")));
    EXPECT_TRUE(World().SettleAfter(before)) << "no event for the part change";
    EXPECT_EQ(Actions(), std::vector<std::wstring>(std::begin(kP100Opened), std::end(kP100Opened)));
    EXPECT_FALSE(FileExists(bvnPath));
}

INSTANTIATE_TEST_SUITE_P(
    ArmEntryViews, ConnectArmEntryViewTest,
    ::testing::Values(ArmEntryViewCase{"Only32BitView", true, false, L"C:\\Arm"},
                      ArmEntryViewCase{"Only64BitView", false, true, L"C:\\Arm64"},
                      ArmEntryViewCase{"BothViewsThe32BitOneWins", true, true, L"C:\\Arm"}),
    [](const ::testing::TestParamInfo<ArmEntryViewCase>& param) { return param.param.name; });

}  // namespace
}  // namespace brevon::integration

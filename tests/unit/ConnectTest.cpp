#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin/cBrevon.h"
#include "core/Failure.h"
#include "lookup/mRegistryStuff.h"
#include "tests/unit/Fakes.h"

namespace brevon {
namespace {

using fakes::FakePorts;

const std::wstring kArmKey = L"Software\\Tarvik\\Orvanis\\2.2\\General";
const std::wstring kBvn = L"D:\\Arm\\Armdata\\Brevon.txt";
const std::wstring kDefaultFolder = L"C:\\Ruza\\Parts\\";

const std::string kBitmap = "manager.SetLauncherBitmap(101, 7)";
const std::string kGetApp = "manager.GetApplication()";
const std::string kLauncher = "manager.AddLauncher(Brevon\r\nLaunches Brevon Add-In, Brevon, 0, 7)";
const std::string kCreateFs = "fileSystems.Create()";
const std::string kOpenKey =
    "registry.OpenLocalMachineKey(Software\\Tarvik\\Orvanis\\2.2\\General)";
const std::string kOpenKey64 =
    "registry.OpenLocalMachineKey(Software\\Tarvik\\Orvanis\\2.2\\General, 64-bit view)";
const std::string kReadKey = "key#1.ReadString(Directory)";
const std::string kCloseKey = "key#1.Close()";
const std::string kCreateWatcher = "watchers.Create()";
const std::string kWatch = "watcher#1.Watch(D:\\Arm\\Armdata\\Brevon.txt, 0)";
const std::string kLoad =
    "settings.GetSetting(DI4300BrevonAddIn, General, PartDirectory, C:\\Ruza\\Parts\\)";
const std::string kFolderTest = "fs#1.FolderExists(C:\\Ruza\\Parts\\)";
const std::string kMissingFolderBox =
    "boxes.Show(Cannot Find the Parts Directory.\r\nPlease Locate the Directory, Error, "
    "Information)";
const std::string kDialog = "dialog.ShowModal()";
const std::string kStaleTest = "fs#1.FileExists(D:\\Arm\\Armdata\\Brevon.txt)";
const std::string kStaleDelete = "fs#1.RemoveFile(D:\\Arm\\Armdata\\Brevon.txt)";
const std::string kReleaseFs = "fs#1.Release()";

using Lines = std::vector<std::string>;

// The arm software installed at D:\Arm and the default parts folder present; no setting
// stored, no part-change file.
struct Rig : FakePorts {
    Rig() {
        mRegistryStuff::sPartDirectory().clear();
        registry.SetString(kArmKey, L"Directory", L"D:\\Arm");
        fileSystems.disk.AddFolder(kDefaultFolder);
    }
    ~Rig() { mRegistryStuff::sPartDirectory().clear(); }

    bool Connect(std::int32_t cookie = 7, bool firstTime = true) {
        return addIn.IPowerSolutionAddIn_OnConnect(manager, firstTime, cookie);
    }
    // What the COM layer would hand back to the host.
    Status ConnectStatus() {
        try {
            EXPECT_TRUE(Connect());
            return kOk;
        } catch (...) {
            return StatusOfCurrentException();
        }
    }

    cBrevon addIn{Ports()};
};

Lines Slice(const Lines& lines, const std::string& from) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == from)
            return Lines(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end());
    }
    ADD_FAILURE() << "no line " << from;
    return {};
}

std::string WithCookie(std::string line, std::int32_t cookie) {
    const auto at = line.rfind("7)");
    return line.replace(at, 1, std::to_string(cookie));
}

TEST(Connect, RunsItsStepsInOrderWhateverTheCookieAndFirstTimeFlag) {
    struct Case {
        std::int32_t cookie;
        bool firstTime;
    };
    const Case cases[] = {{7, true},
                          {7, false},
                          {0, true},
                          {-5, false},
                          {std::numeric_limits<std::int32_t>::min(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cookie " << c.cookie << ", first " << c.firstTime);
        Rig rig;
        EXPECT_TRUE(rig.Connect(c.cookie, c.firstTime));

        const Lines expected = {WithCookie(kBitmap, c.cookie),
                                kGetApp,
                                WithCookie(kLauncher, c.cookie),
                                kCreateFs,
                                kOpenKey,
                                kReadKey,
                                kCloseKey,
                                kCreateWatcher,
                                kWatch,
                                kLoad,
                                kFolderTest,
                                kStaleTest,
                                kReleaseFs};
        EXPECT_EQ(rig.log.Lines(), expected);
        EXPECT_EQ(rig.addIn.Cookie(), c.cookie);
        EXPECT_EQ(rig.addIn.HostApp(), rig.manager.application.get());
        EXPECT_EQ(rig.addIn.HeldFileSystem(), nullptr);
        EXPECT_EQ(rig.fileSystems.AliveCount(), 0);
        EXPECT_TRUE(rig.watchers.Subscribed(1));
        EXPECT_EQ(rig.addIn.sBvnPath, kBvn);
        EXPECT_EQ(mRegistryStuff::sPartDirectory(), kDefaultFolder);
    }
}

TEST(Connect, LoadsTheStoredPartsDirectory) {
    Rig rig;
    rig.settings.StorePartDirectory(L"E:\\Jobs");
    rig.fileSystems.disk.AddFolder(L"E:\\Jobs");

    EXPECT_TRUE(rig.Connect());
    EXPECT_EQ(mRegistryStuff::sPartDirectory(), L"E:\\Jobs");
    EXPECT_EQ(rig.log.Count("fs#1.FolderExists(E:\\Jobs)"), 1u);
    EXPECT_EQ(rig.log.Count("dialog.*"), 0u);
}

TEST(Connect, AsksForTheFolderOnceWhenItIsMissingAndGoesOnWhateverTheUserDid) {
    struct Case {
        const char* what;
        std::optional<std::wstring> confirmed;  // nothing: Cancel
        std::wstring partDirectory;
    };
    const Case cases[] = {
        {"cancel", std::nullopt, kDefaultFolder},
        {"ok on a folder", L"E:\\Chosen", L"E:\\Chosen"},
        {"ok on an empty text", L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.fileSystems.disk.folders.clear();
        if (c.confirmed) {
            rig.log.At(kDialog).Do([&] { fakes::ConfirmFolder(rig.settings, *c.confirmed); });
        }

        EXPECT_TRUE(rig.Connect());

        Lines expected = {kFolderTest, kMissingFolderBox, kDialog};
        if (c.confirmed) {
            expected.push_back("settings.SaveSetting(DI4300BrevonAddIn, General, PartDirectory, " +
                               fakes::Narrow(*c.confirmed) + ")");
        }
        expected.insert(expected.end(), {kStaleTest, kReleaseFs});
        EXPECT_EQ(Slice(rig.log.Lines(), kFolderTest), expected);
        EXPECT_EQ(mRegistryStuff::sPartDirectory(), c.partDirectory);
        EXPECT_EQ(rig.settings.StoredPartDirectory(), c.confirmed);
    }
}

TEST(Connect, GoesOnWithAnEmptyPathWhenTheArmSoftwareIsNotInstalled) {
    Rig rig;
    rig.registry.RemoveKey(kArmKey);

    EXPECT_TRUE(rig.Connect());

    EXPECT_EQ(Slice(rig.log.Lines(), kOpenKey),
              (Lines{kOpenKey, kOpenKey64,
                     "boxes.Show(ERROR: Cannot Find Registry Entry For Active Armdata Folder!\r\n"
                     "Ensure Orvanis Is Correctly Installed., Error, Exclamation)",
                     kCreateWatcher, "watcher#1.Watch(, 0)", kLoad, kFolderTest,
                     "fs#1.FileExists()", kReleaseFs}));
    EXPECT_EQ(rig.boxes.shown.size(), 1u);
    EXPECT_EQ(rig.addIn.sBvnPath, L"");
    EXPECT_TRUE(rig.watchers.Subscribed(1));
}

TEST(Connect, DeletesAStalePartChangeFileUnread) {
    const std::function<void(Rig&)> writers[] = {
        [](Rig& rig) { rig.fileSystems.disk.AddFile(kBvn, L"PART:P100\r\n"); },
        [](Rig& rig) {  // written while connect runs
            rig.log.At(kLoad).Do([&rig] { rig.fileSystems.disk.AddFile(kBvn, L"PART:P100\r\n"); });
        },
    };
    for (const auto& write : writers) {
        Rig rig;
        rig.fileSystems.disk.AddFile(L"C:\\Ruza\\Parts\\\\P100\\P100.pwi");
        write(rig);

        EXPECT_TRUE(rig.Connect());

        EXPECT_EQ(Slice(rig.log.Lines(), kStaleTest),
                  (Lines{kStaleTest, kStaleDelete, kReleaseFs}));
        EXPECT_EQ(rig.log.Count("*ReadAllText*"), 0u);
        EXPECT_EQ(rig.log.Count("app.*"), 0u);
        EXPECT_FALSE(rig.fileSystems.disk.HasFile(kBvn));
    }
}

TEST(Connect, AnEventRaisedByDeletingTheStaleFileHasNoEffect) {
    Rig rig;
    rig.fileSystems.disk.AddFile(kBvn, L"PART:P100\r\n");
    rig.fileSystems.disk.AddFile(L"C:\\Ruza\\Parts\\\\P100\\P100.pwi");
    std::optional<Status> nested;
    rig.log.At(kStaleDelete).AfterEffect().Do([&] { nested = rig.watchers.Fire(1, 2); });

    EXPECT_TRUE(rig.Connect());

    EXPECT_EQ(nested, kOk);
    EXPECT_EQ(
        Slice(rig.log.Lines(), kStaleDelete),
        (Lines{kStaleDelete, "watcher#1.OnFileChanged(2)", kCreateFs,
               "fs#2.FileExists(D:\\Arm\\Armdata\\Brevon.txt)",
               "fs#2.FileExists(D:\\Arm\\Armdata\\Brevon.txt)", kReleaseFs, "fs#2.Release()"}));
    EXPECT_EQ(rig.fileSystems.AliveCount(), 0);
}

// Every failure ends connect at the failing call; what was done before stays done.
TEST(Connect, FailingStepLeavesEverythingBeforeItDone) {
    // Folder missing and a stale file present, so that every step makes its calls.
    const Lines all = {kBitmap,  kGetApp,    kLauncher,    kCreateFs,
                       kOpenKey, kReadKey,   kCloseKey,    kCreateWatcher,
                       kWatch,   kLoad,      kFolderTest,  kMissingFolderBox,
                       kDialog,  kStaleTest, kStaleDelete, kReleaseFs};
    constexpr Status kNoInterface = static_cast<Status>(0x80004002u);
    struct Case {
        int step;
        std::string failingCall;
        Status status;
        bool readOnlyFile = false;  // instead of failing the call by a rule
    };
    const Case cases[] = {
        {2, kBitmap, kUnexpected},
        {3, kGetApp, kNoInterface},
        {4, kLauncher, kUnexpected},
        {5, kCreateFs, kOutOfMemory},
        {7, kCreateWatcher, kUnexpected},
        {8, kWatch, kUnexpected},
        {9, kLoad, kUnexpected},
        {10, kFolderTest, kUnexpected},
        {11, kMissingFolderBox, kOutOfMemory},
        {11, kDialog, kUnexpected},
        {12, kStaleTest, kUnexpected},
        {12, kStaleDelete, kUnexpected},
        {12, kStaleDelete, fakes::kPermissionDenied, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failingCall + (c.readOnlyFile ? " (read-only file)" : ""));
        Rig rig;
        rig.fileSystems.disk.folders.clear();
        rig.fileSystems.disk.AddFile(kBvn, L"PART:P100\r\n", c.readOnlyFile);
        if (!c.readOnlyFile) rig.log.At(c.failingCall).Fail(c.status);

        EXPECT_EQ(rig.ConnectStatus(), c.status);

        Lines expected;
        for (const auto& line : all) {
            expected.push_back(line);
            if (line == c.failingCall) break;
        }
        EXPECT_EQ(rig.log.Lines(), expected);
        EXPECT_EQ(rig.addIn.Cookie(), 7);
        EXPECT_EQ(rig.addIn.HostApp() != nullptr, c.step > 3);
        EXPECT_EQ(rig.addIn.HeldFileSystem() != nullptr, c.step > 5);
        EXPECT_EQ(rig.addIn.sBvnPath, c.step > 6 ? kBvn : L"");
        EXPECT_EQ(rig.addIn.Watcher() != nullptr, c.step > 7);
        EXPECT_EQ(rig.watchers.Made() == 1 && !rig.watchers.Watched(1).empty(), c.step > 8);
        EXPECT_EQ(mRegistryStuff::sPartDirectory(), c.step > 9 ? kDefaultFolder : L"");
        EXPECT_TRUE(rig.fileSystems.disk.HasFile(kBvn));
    }
}

TEST(Connect, ASecondConnectReplacesTheWatcherAndTheHostApplication) {
    for (bool disconnectBetween : {false, true}) {
        SCOPED_TRACE(disconnectBetween ? "disconnected between" : "straight again");
        Rig rig;
        EXPECT_TRUE(rig.Connect());
        const std::weak_ptr<fakes::FakeHostApplication> firstApp = rig.manager.application;
        rig.manager.application = std::make_shared<fakes::FakeHostApplication>(rig.log, "app2");
        if (disconnectBetween) rig.addIn.IPowerSolutionAddIn_OnDisconnect(false);
        rig.log.Clear();

        EXPECT_TRUE(rig.Connect());

        EXPECT_EQ(rig.log.Count("manager.*"), 3u);
        EXPECT_EQ(rig.log.Count(kOpenKey), 1u);
        EXPECT_EQ(rig.log.Count(kLoad), 1u);
        const Lines watcherLines = rig.log.Matching("watche*");
        if (disconnectBetween) {
            EXPECT_EQ(watcherLines,
                      (Lines{kCreateWatcher, "watcher#2.Watch(D:\\Arm\\Armdata\\Brevon.txt, 0)"}));
        } else {
            // The first watcher goes when the second is stored, before it is started.
            EXPECT_EQ(watcherLines, (Lines{kCreateWatcher, "watcher#1.Release()",
                                           "watcher#2.Watch(D:\\Arm\\Armdata\\Brevon.txt, 0)"}));
        }
        EXPECT_TRUE(firstApp.expired());
        EXPECT_EQ(rig.addIn.HostApp(), rig.manager.application.get());

        rig.fileSystems.disk.AddFile(kBvn, L"PART:MOVE\r\n");
        EXPECT_EQ(rig.watchers.Fire(1), std::nullopt);
        EXPECT_TRUE(rig.fileSystems.disk.HasFile(kBvn));
        EXPECT_EQ(rig.watchers.Fire(2), kOk);
        EXPECT_FALSE(rig.fileSystems.disk.HasFile(kBvn));
    }
}

TEST(Connect, ResetChangesNothingAndCallsNoOne) {
    Rig rig;
    rig.addIn.IPowerSolutionAddIn_OnResetUserInterface();
    EXPECT_TRUE(rig.Connect());
    const Lines afterConnect = rig.log.Lines();

    rig.addIn.IPowerSolutionAddIn_OnResetUserInterface();
    EXPECT_EQ(rig.log.Lines(), afterConnect);
    EXPECT_EQ(rig.addIn.HostApp(), rig.manager.application.get());
    EXPECT_TRUE(rig.watchers.Subscribed(1));
    EXPECT_EQ(rig.addIn.sBvnPath, kBvn);
    EXPECT_EQ(mRegistryStuff::sPartDirectory(), kDefaultFolder);
    EXPECT_EQ(rig.addIn.Cookie(), 7);
}

TEST(Disconnect, ReleasesInOrderClearsThePathsAndKeepsCookieAndSetting) {
    Rig rig;
    rig.settings.StorePartDirectory(kDefaultFolder);
    EXPECT_TRUE(rig.Connect(-3));
    EXPECT_EQ(rig.watchers.Fire(1), kOk);  // a change event leaves its file-system object held
    rig.manager.application.reset();       // so that the add-in holds the last reference
    rig.log.Clear();

    rig.addIn.IPowerSolutionAddIn_OnDisconnect(true);

    EXPECT_EQ(rig.log.Lines(), (Lines{"app.Release()", "fs#2.Release()", "watcher#1.Release()"}));
    EXPECT_EQ(rig.addIn.HostApp(), nullptr);
    EXPECT_EQ(rig.addIn.HeldFileSystem(), nullptr);
    EXPECT_EQ(rig.addIn.Watcher(), nullptr);
    EXPECT_EQ(rig.watchers.Fire(1), std::nullopt);
    EXPECT_EQ(rig.addIn.sBvnPath, L"");
    EXPECT_EQ(mRegistryStuff::sPartDirectory(), L"");
    EXPECT_EQ(rig.addIn.Cookie(), -3);
    EXPECT_EQ(rig.settings.StoredPartDirectory(), kDefaultFolder);
}

TEST(Disconnect, WithoutConnectOrASecondTimeFindsNothingAndStillClearsThePaths) {
    for (bool connected : {false, true}) {
        SCOPED_TRACE(connected ? "second disconnect" : "never connected");
        Rig rig;
        if (connected) {
            EXPECT_TRUE(rig.Connect());
            rig.addIn.IPowerSolutionAddIn_OnDisconnect(false);
        }
        rig.addIn.sBvnPath = L"X:\\Brevon.txt";
        mRegistryStuff::sPartDirectory() = L"X:\\Parts";
        rig.log.Clear();

        EXPECT_NO_THROW(rig.addIn.IPowerSolutionAddIn_OnDisconnect(true));

        EXPECT_EQ(rig.log.Lines(), Lines{});
        EXPECT_EQ(rig.addIn.sBvnPath, L"");
        EXPECT_EQ(mRegistryStuff::sPartDirectory(), L"");
        EXPECT_EQ(rig.addIn.Cookie(), connected ? 7 : 0);
    }
}

TEST(Connect, AClientsPathIsTheOneEventsUseWhileTheWatcherKeepsItsOwn) {
    Rig rig;
    EXPECT_TRUE(rig.Connect());
    const std::wstring other = L"E:\\Other\\Brevon.txt";
    rig.addIn.sBvnPath = other;
    rig.fileSystems.disk.AddFile(other, L"PART:MOVE\r\n");
    rig.fileSystems.disk.AddFile(kBvn, L"PART:MOVE\r\n");

    EXPECT_EQ(rig.watchers.Fire(1), kOk);

    EXPECT_FALSE(rig.fileSystems.disk.HasFile(other));
    EXPECT_TRUE(rig.fileSystems.disk.HasFile(kBvn));
    EXPECT_EQ(rig.watchers.Made(), 1);
    EXPECT_EQ(rig.watchers.Watched(1), std::vector<std::wstring>{kBvn});
}

// The box and the dialog pump messages: a part change may be handled while either is open.
TEST(Connect, AnEventWhileTheBoxOrTheDialogIsOpenIsHandledAndItsFileSystemReleased) {
    for (const std::string& openUi : {kMissingFolderBox, kDialog}) {
        SCOPED_TRACE(openUi);
        Rig rig;
        rig.fileSystems.disk.folders.clear();
        rig.fileSystems.disk.AddFile(L"C:\\Ruza\\Parts\\\\P100\\P100.pwi");
        std::optional<Status> nested;
        rig.log.At(openUi).Do([&rig, &nested] {
            rig.fileSystems.disk.AddFile(kBvn, L"PART:P100\r\n");
            nested = rig.watchers.Fire(1);
        });

        EXPECT_TRUE(rig.Connect());

        EXPECT_EQ(nested, kOk);
        Lines expected = {openUi,
                          "watcher#1.OnFileChanged(0)",
                          kCreateFs,
                          kReleaseFs,
                          "fs#2.FileExists(D:\\Arm\\Armdata\\Brevon.txt)",
                          "fs#2.ReadAllText(D:\\Arm\\Armdata\\Brevon.txt)",
                          "fs#2.RemoveFile(D:\\Arm\\Armdata\\Brevon.txt)",
                          "app.HasActiveDocument()",
                          "fs#2.FileExists(C:\\Ruza\\Parts\\\\P100\\P100.pwi)",
                          "app.OpenDocument(C:\\Ruza\\Parts\\\\P100\\P100.pwi)",
                          "app.RunCommand(35010)",
                          "app.RunCommand(35005)"};
        if (openUi == kMissingFolderBox) expected.push_back(kDialog);
        expected.insert(expected.end(),
                        {"fs#2.FileExists(D:\\Arm\\Armdata\\Brevon.txt)", "fs#2.Release()"});
        EXPECT_EQ(Slice(rig.log.Lines(), openUi), expected);
        EXPECT_EQ(rig.addIn.HeldFileSystem(), nullptr);
        EXPECT_EQ(rig.fileSystems.AliveCount(), 0);
    }
}

TEST(Connect, ADisconnectWhileTheBoxIsOpenFailsTheRestOfConnectCleanly) {
    Rig rig;
    rig.fileSystems.disk.folders.clear();
    rig.log.At(kMissingFolderBox).Do([&rig] { rig.addIn.IPowerSolutionAddIn_OnDisconnect(false); });

    EXPECT_EQ(rig.ConnectStatus(), kObjectNotSet);

    EXPECT_EQ(Slice(rig.log.Lines(), kMissingFolderBox),
              (Lines{kMissingFolderBox, kReleaseFs, "watcher#1.Release()", kDialog}));
    EXPECT_EQ(rig.addIn.HostApp(), nullptr);
    EXPECT_EQ(rig.addIn.Watcher(), nullptr);
    EXPECT_EQ(rig.fileSystems.AliveCount(), 0);
}

}  // namespace
}  // namespace brevon

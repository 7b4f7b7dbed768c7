// FW_OnFileChanged on a connected add-in, through the watcher's event, with every call of
// the run checked in order on the shared call log.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "Fakes.h"
#include "addin/PartChangeFile.h"
#include "addin/cBrevon.h"
#include "core/Failure.h"
#include "lookup/mRegistryStuff.h"

namespace brevon {
namespace {

using fakes::FakePorts;
using fakes::kFileNotFound;
using fakes::kPermissionDenied;

// The same path as kBvn below, wide for the add-in and the disk, narrow there for the log. The two
// must stay equal: a log line or hook built from kBvn matches nothing once the add-in looks for a
// file of another name.
constexpr wchar_t kBvnPath[] = LR"(C:\Orvanis\Armdata\Brevon.txt)";
// Without a backslash at the end, so the path of a part gets a single separator after it: P100
// gives D:\Parts\P100\P100.pwi. Cases whose directory already ends in a backslash expect two
// there.
constexpr wchar_t kParts[] = LR"(D:\Parts)";
// A case that injects one of these two statuses expects the same value back from the event, so a
// handler that replaced it with a status of its own would be caught.
constexpr Status kHostFailed = static_cast<Status>(0x80010108u);        // the host went away
constexpr Status kFileSystemFailed = static_cast<Status>(0x800A0039u);  // device I/O error

// Log lines of the first run after connect, whose file-system object is fs#2.
const std::string kBvn = R"(C:\Orvanis\Armdata\Brevon.txt)";
// The 0 is what reaches the handler when FireLatest is called without an argument; the test that
// fires with 2 has to write its event line out.
const std::string kEvent = "watcher#1.OnFileChanged(0)";
const std::string kCreate = "fileSystems.Create()";
// The number belongs to one file-system object. A nested run works on fs#3 and a run without
// connect on fs#1, so the tests of those spell such lines out instead of using these constants.
const std::string kTestBvn = "fs#2.FileExists(" + kBvn + ")";
const std::string kReadBvn = "fs#2.ReadAllText(" + kBvn + ")";
const std::string kDeleteBvn = "fs#2.RemoveFile(" + kBvn + ")";
const std::string kHasActive = "app.HasActiveDocument()";
const std::string kActiveName = "app.ActiveDocumentName()";
// Serves both as an expected line and as the key by which a hook is attached to the open box. A
// change in the add-in's message, its CR LF included, has to be made here too, or the hook does
// not run.
const std::string kWarning =
    "boxes.Show(WARNING!\r\nANY PREVIOUSLY MADE ALIGNMENTS ARE INVALID!, WARNING!, Exclamation)";
// Sent first once the document is open. If it fails, the second command is not sent, which one of
// the failure cases checks.
const std::string kFirstCommand = "app.RunCommand(35010)";
const std::string kSecondCommand = "app.RunCommand(35005)";

// The number is that of the object held when the test is made, not of the one its run created:
// after a nested run the outer run looks for P100 through fs#3, so its line needs fs = 3.
std::string TestDocument(const std::string& path, int fs = 2) {
    return "fs#" + std::to_string(fs) + ".FileExists(" + path + ")";
}
std::string Open(const std::string& path) {
    return "app.OpenDocument(" + path + ")";
}
// The message speaks of a folder, but the path in it is that of the whole document, such as
// D:\Parts\P100\P100.pwi. For a very long path, pass the shortened text, since the log holds what
// the box was given.
std::string Missing(const std::string& path) {
    return "boxes.Show(Cannot Find The Folder " + path + ", Error, Exclamation)";
}

// The run up to and including the first deletion.
std::vector<std::string> Taken(std::initializer_list<std::string> rest) {
    // A run takes the file by reading it and deleting it before it acts on the name. Taken({}) is
    // therefore a whole run that ends after the deletion, as one for MOVE does.
    std::vector<std::string> lines{kCreate, kTestBvn, kReadBvn, kDeleteBvn};
    lines.insert(lines.end(), rest);
    return lines;
}

// Connected with the parts directory present, so connect shows nothing; the part-change
// path is written as a client may, so that its lookup plays no part here.
struct Connected {
    // Declared first because members are initialised in this order: addIn is built from ports, and
    // disk and app refer into it. In destruction the add-in goes before the ports it uses. A copy
    // of the fixture would still refer to the original's disk and application.
    FakePorts ports;
    cBrevon addIn{ports.Ports()};
    fakes::FakeDisk& disk = ports.fileSystems.disk;
    fakes::FakeHostApplication& app = *ports.manager.application;

    Connected() {
        ports.settings.StorePartDirectory(kParts);
        disk.AddFolder(kParts);
        // EXPECT rather than ASSERT, because the ASSERT macros return from the function and so
        // cannot be used in a constructor.
        EXPECT_TRUE(addIn.IPowerSolutionAddIn_OnConnect(ports.manager, true, 1));
        addIn.sBvnPath = kBvnPath;
        // Drops the lines that connect logged, but not the numbering of objects: the next
        // file-system object is still fs#2.
        ports.log.Clear();
    }
    void WritePartChangeFile(const std::wstring& content) { disk.AddFile(kBvnPath, content); }
};

// The tables name these fields with designated initialisers, which C++ accepts only in the order
// of declaration. A field moved here breaks the cases that list it, and a new one needs a default
// so that the others can leave it out.
struct Case {
    const char* what = "";
    // An empty string is not the same as nothing: it puts an empty file on disk, which the run
    // reads and then deletes through its clean-up.
    std::optional<std::wstring> content{};  // nothing: no part-change file
    // With no value the host reports no active document, and the handler neither asks for a name
    // nor shows the warning.
    std::optional<std::wstring> active{};   // the active document's name
    std::vector<std::wstring> documents{};  // part documents on disk
    std::wstring directory = kParts;
    std::function<void(Connected&)> arrange{};  // what the file system or host does besides
    std::vector<std::string> log{};             // after the event itself
    std::wstring partFilePath{};                // empty when the run builds none
    // What the event returns. A failure inside the handler arrives here as a status, not as an
    // exception.
    Status status = kOk;
    // False fits a completed run, which leaves no part-change file behind. It is true where a
    // failure comes before a deletion has succeeded, or where the file was written again and could
    // not be deleted.
    bool fileStays = false;
};

// Builds a new fixture for the case, so disk, log and object numbers start afresh and one case
// cannot affect the next. The checks are EXPECTs, so a wrong status does not hide the log that
// explains it.
void RunCase(const Case& c) {
    SCOPED_TRACE(c.what);
    Connected w;
    // The directory is reached without the fixture, so it is set for each case instead of being
    // left as an earlier case had it. Writing it after connect also lets a case use an empty
    // directory or one that is not on disk.
    mRegistryStuff::sPartDirectory() = c.directory;
    if (c.content) w.WritePartChangeFile(*c.content);
    w.app.activeDocument = c.active;
    for (const auto& document : c.documents) w.disk.AddFile(document);
    // Comes last, so that it finds the files in place: the read-only case sets the flag on the
    // part-change file written above, and a later write would replace that file.
    if (c.arrange) c.arrange(w);

    EXPECT_EQ(w.ports.watchers.FireLatest(), c.status);

    std::vector<std::string> log{kEvent};
    log.insert(log.end(), c.log.begin(), c.log.end());
    EXPECT_EQ(w.ports.log.Lines(), log);
    EXPECT_EQ(w.addIn.PartFilePath(), c.partFilePath);
    EXPECT_EQ(w.disk.HasFile(kBvnPath), c.fileStays);
    // The run's own file-system object stays held, and no other one is left alive.
    EXPECT_EQ(w.ports.fileSystems.AliveCount(), w.ports.fileSystems.Made() > 1 ? 1 : 0);
}

const std::string kP100 = R"(D:\Parts\P100\P100.pwi)";
const std::wstring kP100W = LR"(D:\Parts\P100\P100.pwi)";

// The name runs from behind the five characters of PART: to the first carriage return. In
// "PART:P100\r\n" that return is character 10, counted from one, which leaves four characters,
// P100. The path is the directory, a backslash, the name, a backslash, the name again and .pwi. It
// is built after the warning, so runs that end before that point expect an empty PartFilePath.
TEST(FW_OnFileChanged, CompletesAsTheFileAndTheActiveDocumentSay) {
    // MOVE is recognised in any mix of case and ends the run before the host is asked anything,
    // while "MOVE " with a blank is a part like another. The active document is compared exactly
    // with the name plus .pwi: P100.pwi ends the run, but P100.PWI leads to the warning and a new
    // open. Runs that do not open a document finish by testing for the part-change file once more
    // and deleting it if it is there.
    const Case cases[] = {
        {.what = "no part-change file", .log = {kCreate, kTestBvn, kTestBvn}},
        {.what = "no part-change file, one there by the second test: deleted unread",
         .arrange =
             [](Connected& w) {
                 // AfterEffect lets the first test answer "no file" before the file appears. The
                 // second test then finds it, and the run deletes it without a read.
                 w.ports.log.At(kTestBvn).AfterEffect().Do(
                     [&w] { w.WritePartChangeFile(L"PART:P100\r\n"); });
             },
         .log = {kCreate, kTestBvn, kTestBvn, kDeleteBvn}},
        {.what = "empty file",
         .content = L"",
         .log = {kCreate, kTestBvn, kReadBvn, kTestBvn, kDeleteBvn}},
        {.what = "MOVE", .content = L"PART:MOVE\r\n", .active = L"Other.pwi", .log = Taken({})},
        {.what = "move", .content = L"PART:move\r\n", .active = L"Other.pwi", .log = Taken({})},
        {.what = "Move", .content = L"PART:Move\r\n", .log = Taken({})},
        {.what = "part document already active",
         .content = L"PART:P100\r\n",
         .active = L"P100.pwi",
         .documents = {kP100W},
         .log = Taken({kHasActive, kActiveName, kTestBvn})},
        {.what = "part document already active, the file written again by then",
         .content = L"PART:P100\r\n",
         .active = L"P100.pwi",
         .arrange =
             [](Connected& w) {
                 // By now the first deletion has removed the file for P100, so the one written
                 // here is new. The clean-up finds it and deletes it unread, and P200 is not
                 // opened.
                 w.ports.log.At(kActiveName).Do([&w] { w.WritePartChangeFile(L"PART:P200\r\n"); });
             },
         .log = Taken({kHasActive, kActiveName, kTestBvn, kDeleteBvn})},
        {.what = "no document open: opened without a warning",
         .content = L"PART:P100\r\n",
         .documents = {kP100W},
         .log =
             Taken({kHasActive, TestDocument(kP100), Open(kP100), kFirstCommand, kSecondCommand}),
         .partFilePath = kP100W},
        {.what = "another document active: warned, then opened",
         .content = L"PART:P100\r\n",
         .active = L"Other.pwi",
         .documents = {kP100W},
         .log = Taken({kHasActive, kActiveName, kWarning, TestDocument(kP100), Open(kP100),
                       kFirstCommand, kSecondCommand}),
         .partFilePath = kP100W},
        {.what = "active document's name differs in case only: warned, opened again",
         .content = L"PART:P100\r\n",
         .active = L"P100.PWI",
         .documents = {kP100W},
         .log = Taken({kHasActive, kActiveName, kWarning, TestDocument(kP100), Open(kP100),
                       kFirstCommand, kSecondCommand}),
         .partFilePath = kP100W},
        {.what = "part document missing, no document open",
         .content = L"PART:P100\r\n",
         .log = Taken({kHasActive, TestDocument(kP100), Missing(kP100), kTestBvn}),
         .partFilePath = kP100W},
        {.what = "part document missing, another active: warned first",
         .content = L"PART:P100\r\n",
         .active = L"Other.pwi",
         .log = Taken(
             {kHasActive, kActiveName, kWarning, TestDocument(kP100), Missing(kP100), kTestBvn}),
         .partFilePath = kP100W},
        {.what = "part document missing, the file written again while its box is open",
         .content = L"PART:P100\r\n",
         .arrange =
             [](Connected& w) {
                 // The hook runs inside the call that shows the box, as if the writer acted while
                 // the user had not yet answered. The existence test that follows sees the new
                 // file, which adds a deletion to the log.
                 w.ports.log.At(Missing(kP100)).Do([&w] { w.WritePartChangeFile(L"PART:P2\r\n"); });
             },
         .log = Taken({kHasActive, TestDocument(kP100), Missing(kP100), kTestBvn, kDeleteBvn}),
         .partFilePath = kP100W},
        {.what = "carriage return at position 6: the empty name",
         .content = L"PART:\r\n",
         .active = L"Other.pwi",
         .log = Taken({kHasActive, kActiveName, kWarning, Missing(R"(D:\Parts\\.pwi)"), kTestBvn}),
         .partFilePath = LR"(D:\Parts\\.pwi)"},
        {.what = "text after the first carriage return ignored",
         .content = L"PART:P100\r\nPART:P200\r\n\r\n",
         .documents = {kP100W, LR"(D:\Parts\P200\P200.pwi)"},
         .log =
             Taken({kHasActive, TestDocument(kP100), Open(kP100), kFirstCommand, kSecondCommand}),
         .partFilePath = kP100W},
        {.what = "a leading blank kept in the name, the comparison and the path",
         .content = L"PART: P100\r\n",
         .active = L"P100.pwi",
         .documents = {LR"(D:\Parts\ P100\ P100.pwi)"},
         .log =
             Taken({kHasActive, kActiveName, kWarning, TestDocument(R"(D:\Parts\ P100\ P100.pwi)"),
                    Open(R"(D:\Parts\ P100\ P100.pwi)"), kFirstCommand, kSecondCommand}),
         .partFilePath = LR"(D:\Parts\ P100\ P100.pwi)"},
        // A folder name ending in a blank is one the platform does not keep.
        {.what = "a trailing blank kept in the path, which names no document",
         .content = L"PART: P100 \r\n",
         .active = L"P100.pwi",
         .documents = {LR"(D:\Parts\ P100 \ P100 .pwi)"},
         .log = Taken({kHasActive, kActiveName, kWarning, Missing(R"(D:\Parts\ P100 \ P100 .pwi)"),
                       kTestBvn}),
         .partFilePath = LR"(D:\Parts\ P100 \ P100 .pwi)"},
        {.what = "blanks kept: already active",
         .content = L"PART: P100 \r\n",
         .active = L" P100 .pwi",
         .log = Taken({kHasActive, kActiveName, kTestBvn})},
        {.what = "MOVE with a blank is a part name",
         .content = L"PART:MOVE \r\n",
         .log = Taken({kHasActive, Missing(R"(D:\Parts\MOVE \MOVE .pwi)"), kTestBvn}),
         .partFilePath = LR"(D:\Parts\MOVE \MOVE .pwi)"},
        {.what = "default directory: doubled backslash everywhere",
         .content = L"PART:P100\r\n",
         .documents = {LR"(C:\Ruza\Parts\\P100\P100.pwi)"},
         .directory = LR"(C:\Ruza\Parts\)",
         .log = Taken({kHasActive, TestDocument(R"(C:\Ruza\Parts\\P100\P100.pwi)"),
                       Open(R"(C:\Ruza\Parts\\P100\P100.pwi)"), kFirstCommand, kSecondCommand}),
         .partFilePath = LR"(C:\Ruza\Parts\\P100\P100.pwi)"},
        {.what = "default directory, document missing: the box shows the doubled backslash",
         .content = L"PART:P100\r\n",
         .directory = LR"(C:\Ruza\Parts\)",
         .log = Taken({kHasActive, TestDocument(R"(C:\Ruza\Parts\\P100\P100.pwi)"),
                       Missing(R"(C:\Ruza\Parts\\P100\P100.pwi)"), kTestBvn}),
         .partFilePath = LR"(C:\Ruza\Parts\\P100\P100.pwi)"},
        {.what = "empty directory: a leading backslash",
         .content = L"PART:P100\r\n",
         .directory = L"",
         .log = Taken({kHasActive, TestDocument(R"(\P100\P100.pwi)"), Missing(R"(\P100\P100.pwi)"),
                       kTestBvn}),
         .partFilePath = LR"(\P100\P100.pwi)"},
        // A document outside the parts directory is not even tested, though a file is there.
        {.what = "unsafe name ..",
         .content = L"PART:..\r\n",
         .documents = {LR"(D:\Parts\..\...pwi)"},
         .log = Taken({kHasActive, Missing(R"(D:\Parts\..\...pwi)"), kTestBvn}),
         .partFilePath = LR"(D:\Parts\..\...pwi)"},
        {.what = "unsafe name .",
         .content = L"PART:.\r\n",
         .active = L"Other.pwi",
         .documents = {LR"(D:\Parts\.\..pwi)"},
         .log =
             Taken({kHasActive, kActiveName, kWarning, Missing(R"(D:\Parts\.\..pwi)"), kTestBvn}),
         .partFilePath = LR"(D:\Parts\.\..pwi)"},
        {.what = "unsafe name with a backslash",
         .content = L"PART:..\\Secret\r\n",
         .documents = {LR"(D:\Parts\..\Secret\..\Secret.pwi)"},
         .log = Taken({kHasActive, Missing(R"(D:\Parts\..\Secret\..\Secret.pwi)"), kTestBvn}),
         .partFilePath = LR"(D:\Parts\..\Secret\..\Secret.pwi)"},
        {.what = "a slash leading to a sub-folder inside: opened by the path as built",
         .content = L"PART:1234/A\r\n",
         .documents = {LR"(D:\Parts\1234/A\1234/A.pwi)"},
         .log = Taken({kHasActive, TestDocument(R"(D:\Parts\1234/A\1234/A.pwi)"),
                       Open(R"(D:\Parts\1234/A\1234/A.pwi)"), kFirstCommand, kSecondCommand}),
         .partFilePath = LR"(D:\Parts\1234/A\1234/A.pwi)"},
        {.what = "a backslash leading to a sub-folder inside, the document missing",
         .content = L"PART:1234\\A\r\n",
         .log = Taken({kHasActive, TestDocument(R"(D:\Parts\1234\A\1234\A.pwi)"),
                       Missing(R"(D:\Parts\1234\A\1234\A.pwi)"), kTestBvn}),
         .partFilePath = LR"(D:\Parts\1234\A\1234\A.pwi)"},
        {.what = "unsafe name: a device",
         .content = L"PART:nul\r\n",
         .documents = {LR"(D:\Parts\nul\nul.pwi)"},
         .log = Taken({kHasActive, Missing(R"(D:\Parts\nul\nul.pwi)"), kTestBvn}),
         .partFilePath = LR"(D:\Parts\nul\nul.pwi)"},
        {.what = "a drive alone, its current folder elsewhere: the document below its root",
         .content = L"PART:P100\r\n",
         .documents = {LR"(C:\P100\P100.pwi)"},
         .directory = L"C:",
         .log = Taken({kHasActive, TestDocument(R"(C:\P100\P100.pwi)"), Open(R"(C:\P100\P100.pwi)"),
                       kFirstCommand, kSecondCommand}),
         .partFilePath = LR"(C:\P100\P100.pwi)"},
        {.what = "the platform cannot resolve the parts directory",
         .content = L"PART:P100\r\n",
         .documents = {kP100W},
         .arrange =
             [](Connected& w) {
                 // The separator belongs to the key: the directory is resolved with a backslash at
                 // its end, so D:\Parts alone would match no request and the document would be
                 // opened. As it is, the document is on disk and still reported missing, without
                 // an existence test.
                 w.ports.fullPaths.unresolvable.insert(std::wstring(kParts) + L'\\');
             },
         .log = Taken({kHasActive, Missing(kP100), kTestBvn}),
         .partFilePath = kP100W},
        {.what = "unsafe name with a drive colon",
         .content = L"PART:E:x\r\n",
         .documents = {LR"(D:\Parts\E:x\E:x.pwi)"},
         .log = Taken({kHasActive, Missing(R"(D:\Parts\E:x\E:x.pwi)"), kTestBvn}),
         .partFilePath = LR"(D:\Parts\E:x\E:x.pwi)"},
        {.what = "dots within a name are safe",
         .content = L"PART:a..b\r\n",
         .documents = {LR"(D:\Parts\a..b\a..b.pwi)"},
         .log = Taken({kHasActive, TestDocument(R"(D:\Parts\a..b\a..b.pwi)"),
                       Open(R"(D:\Parts\a..b\a..b.pwi)"), kFirstCommand, kSecondCommand}),
         .partFilePath = LR"(D:\Parts\a..b\a..b.pwi)"},
        {.what = "a name ending in a dot, which the platform drops",
         .content = L"PART:...\r\n",
         .documents = {LR"(D:\Parts\...\....pwi)"},
         .log = Taken({kHasActive, Missing(R"(D:\Parts\...\....pwi)"), kTestBvn}),
         .partFilePath = LR"(D:\Parts\...\....pwi)"},
    };
    for (const auto& c : cases) RunCase(c);
}

// A part-change file of megabytes in one line: a path too long to name a file is not looked
// for, and a box shows only the start of any long path.
TEST(FW_OnFileChanged, HugeNamesAreMissingAndTheirBoxShowsTheStartOfThePath) {
    // The path is twice the name plus 14 characters: 8 for D:\Parts, two backslashes and .pwi. The
    // rows thus give paths of 6,014, 34,014 and 4,000,014 characters.
    const struct {
        const char* what;
        std::size_t nameLength;
        bool tested;
    } cases[] = {
        {"longer than a box shows", 3'000, true},
        {"longer than the platform takes", 17'000, false},
        {"millions", 2'000'000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring name(c.nameLength, L'N');
        // Taken from the add-in's own function, since no literal could hold these paths. Their
        // layout is checked by the cases above, which write it out.
        const std::wstring path = PartDocumentPath(kParts, name);
        // The cut is made in the wide text, before it is narrowed for the log, so the limit counts
        // wide characters. The ellipsis comes on top of the limit.
        const std::string shown =
            fakes::Narrow(path.substr(0, kLongestPathShown)) + fakes::Narrow(L"\u2026");
        std::vector<std::string> log = Taken({kHasActive});
        if (c.tested) log.push_back(TestDocument(fakes::Narrow(path)));
        log.push_back(Missing(shown));
        log.push_back(kTestBvn);
        // In the rows without a test a file does lie at the path, so the box shows that length
        // alone ruled it out. The tested row adds a file under an empty name instead, which leaves
        // its document missing.
        RunCase({.what = c.what,
                 .content = L"PART:" + name + L"\r\n",
                 // A document there counts only where the path can name one.
                 .documents = {c.tested ? std::wstring() : path},
                 .log = log,
                 .partFilePath = path});
    }
}

// The log must end with the call that failed: there is no second try, no clean-up and no box. What
// was done before stays done. When opening fails, for instance, the part-change file is already
// gone and PartFilePath keeps the path that was built.
TEST(FW_OnFileChanged, FailureEndsTheRunAndKeepsWhatWasDone) {
    // A first carriage return before character 6 leaves no room for a name: in "PART\r:MOVE\r\n"
    // it is character 5, and the later one does not count. Such content fails before the deletion,
    // so the file stays for a later event. Skip(1) passes over the first existence test, whose log
    // line is the same as that of the clean-up; without it the run would fail at its start.
    const Case cases[] = {
        {.what = "creating the file-system object",
         .content = L"PART:P100\r\n",
         .arrange = [](Connected& w) { w.ports.log.At(kCreate).Fail(kFileSystemFailed); },
         .log = {kCreate},
         .status = kFileSystemFailed,
         .fileStays = true},
        {.what = "the first existence test",
         .content = L"PART:P100\r\n",
         .arrange = [](Connected& w) { w.ports.log.At(kTestBvn).Fail(kFileSystemFailed); },
         .log = {kCreate, kTestBvn},
         .status = kFileSystemFailed,
         .fileStays = true},
        {.what = "reading: the writer holds the file",
         .content = L"PART:P100\r\n",
         .arrange = [](Connected& w) { w.ports.log.At(kReadBvn).Fail(kPermissionDenied); },
         .log = {kCreate, kTestBvn, kReadBvn},
         .status = kPermissionDenied,
         .fileStays = true},
        {.what = "reading: the file vanished after the existence test",
         .content = L"PART:P100\r\n",
         .arrange =
             [](Connected& w) {
                 // The test has already answered yes when the file goes, so the run carries on to
                 // the read and fails there. The file is absent at the end because this hook
                 // removed it, not the handler.
                 w.ports.log.At(kTestBvn).AfterEffect().Do([&w] { w.disk.files.erase(kBvnPath); });
             },
         .log = {kCreate, kTestBvn, kReadBvn},
         .status = kFileNotFound},
        {.what = "no carriage return: the line is not finished",
         .content = L"PART:P100",
         .log = {kCreate, kTestBvn, kReadBvn},
         .status = kInvalidArgument,
         .fileStays = true},
        {.what = "the only carriage return within the prefix",
         .content = L"PA\rRT:P100\n",
         .log = {kCreate, kTestBvn, kReadBvn},
         .status = kInvalidArgument,
         .fileStays = true},
        {.what = "a carriage return within the prefix comes first",
         .content = L"PART\r:MOVE\r\n",
         .log = {kCreate, kTestBvn, kReadBvn},
         .status = kInvalidArgument,
         .fileStays = true},
        {.what = "the first deletion: read-only",
         .content = L"PART:MOVE\r\n",
         .arrange = [](Connected& w) { w.disk.files[kBvnPath].readOnly = true; },
         .log = {kCreate, kTestBvn, kReadBvn, kDeleteBvn},
         .status = kPermissionDenied,
         .fileStays = true},
        {.what = "the first deletion: vanished since it was read",
         .content = L"PART:P100\r\n",
         .documents = {kP100W},
         .arrange =
             [](Connected& w) {
                 // The name has been read by now, but the deletion fails and ends the run before
                 // the host is asked anything, although the document for P100 is on disk.
                 w.ports.log.At(kReadBvn).AfterEffect().Do([&w] { w.disk.files.erase(kBvnPath); });
             },
         .log = {kCreate, kTestBvn, kReadBvn, kDeleteBvn},
         .status = kFileNotFound},
        {.what = "ActiveDocument",
         .content = L"PART:P100\r\n",
         .documents = {kP100W},
         .arrange = [](Connected& w) { w.ports.log.At(kHasActive).Fail(kHostFailed); },
         .log = Taken({kHasActive}),
         .status = kHostFailed},
        {.what = "Name",
         .content = L"PART:P100\r\n",
         .active = L"Other.pwi",
         .documents = {kP100W},
         .arrange = [](Connected& w) { w.ports.log.At(kActiveName).Fail(kHostFailed); },
         .log = Taken({kHasActive, kActiveName}),
         .status = kHostFailed},
        {.what = "the existence test when already active",
         .content = L"PART:P100\r\n",
         .active = L"P100.pwi",
         .arrange = [](Connected& w) { w.ports.log.At(kTestBvn).Skip(1).Fail(kFileSystemFailed); },
         .log = Taken({kHasActive, kActiveName, kTestBvn}),
         .status = kFileSystemFailed},
        {.what = "the part document's existence test, after the warning",
         .content = L"PART:P100\r\n",
         .active = L"Other.pwi",
         .arrange =
             [](Connected& w) { w.ports.log.At(TestDocument(kP100)).Fail(kFileSystemFailed); },
         .log = Taken({kHasActive, kActiveName, kWarning, TestDocument(kP100)}),
         .partFilePath = kP100W,
         .status = kFileSystemFailed},
        {.what = "opening",
         .content = L"PART:P100\r\n",
         .documents = {kP100W},
         .arrange = [](Connected& w) { w.ports.log.At(Open(kP100)).Fail(kHostFailed); },
         .log = Taken({kHasActive, TestDocument(kP100), Open(kP100)}),
         .partFilePath = kP100W,
         .status = kHostFailed},
        {.what = "the first command",
         .content = L"PART:P100\r\n",
         .documents = {kP100W},
         .arrange = [](Connected& w) { w.ports.log.At(kFirstCommand).Fail(kHostFailed); },
         .log = Taken({kHasActive, TestDocument(kP100), Open(kP100), kFirstCommand}),
         .partFilePath = kP100W,
         .status = kHostFailed},
        {.what = "the existence test after the missing-document box",
         .content = L"PART:P100\r\n",
         .arrange = [](Connected& w) { w.ports.log.At(kTestBvn).Skip(1).Fail(kFileSystemFailed); },
         .log = Taken({kHasActive, TestDocument(kP100), Missing(kP100), kTestBvn}),
         .partFilePath = kP100W,
         .status = kFileSystemFailed},
        {.what = "the deletion after the missing-document box: read-only again",
         .content = L"PART:P100\r\n",
         .arrange =
             [](Connected& w) {
                 // The first file could be deleted; the one placed here is read-only, as the last
                 // argument says. The clean-up's deletion therefore fails, and this empty file is
                 // the one that stays.
                 w.ports.log.At(Missing(kP100)).Do([&w] { w.disk.AddFile(kBvnPath, L"", true); });
             },
         .log = Taken({kHasActive, TestDocument(kP100), Missing(kP100), kTestBvn, kDeleteBvn}),
         .partFilePath = kP100W,
         .status = kPermissionDenied,
         .fileStays = true},
        {.what = "the clean-up's existence test",
         .content = L"",
         .arrange = [](Connected& w) { w.ports.log.At(kTestBvn).Skip(1).Fail(kFileSystemFailed); },
         .log = {kCreate, kTestBvn, kReadBvn, kTestBvn},
         .status = kFileSystemFailed,
         .fileStays = true},
    };
    for (const auto& c : cases) RunCase(c);
}

const std::string kP200 = R"(D:\Parts\P200\P200.pwi)";

// The outer run keeps the name it has read across the box, but not the file-system object: the
// nested run replaces the one that the add-in holds, and the outer run continues with the
// replacement.
TEST(FW_OnFileChanged, NestedEventWhileTheWarningIsOpenCompletesThenTheOuterRunGoesOn) {
    Connected w;
    mRegistryStuff::sPartDirectory() = kParts;
    w.WritePartChangeFile(L"PART:P100\r\n");
    w.disk.AddFile(kP100W);
    w.disk.AddFile(LR"(D:\Parts\P200\P200.pwi)");
    w.app.activeDocument = L"Other.pwi";
    // The nested run shows the same warning. The expected log has no third event, so the hook must
    // act on the first box only; otherwise the runs would nest without end.
    w.ports.log.At(kWarning).Do([&w] {
        // The outer run has already deleted its file, so without a new one the nested run would
        // find nothing and end without opening a document.
        w.WritePartChangeFile(L"PART:P200\r\n");
        EXPECT_EQ(w.ports.watchers.FireLatest(), kOk);
    });

    EXPECT_EQ(w.ports.watchers.FireLatest(), kOk);

    // The release of fs#2 directly follows the second Create, because storing the new object lets
    // go of the old one. While a box is open no call on fs#2 is in progress that could keep it
    // alive.
    const std::vector<std::string> log = {
        kEvent, kCreate, kTestBvn, kReadBvn, kDeleteBvn, kHasActive, kActiveName, kWarning,
        // the nested run, on a file-system object of its own
        kEvent, kCreate, "fs#2.Release()", "fs#3.FileExists(" + kBvn + ")",
        "fs#3.ReadAllText(" + kBvn + ")", "fs#3.RemoveFile(" + kBvn + ")", kHasActive, kActiveName,
        kWarning, TestDocument(kP200, 3), Open(kP200), kFirstCommand, kSecondCommand,
        // the outer run, on the object held now
        TestDocument(kP100, 3), Open(kP100), kFirstCommand, kSecondCommand};
    EXPECT_EQ(w.ports.log.Lines(), log);
    // The nested run finishes first, so the part written later is opened earlier, and P100 is the
    // last document opened.
    EXPECT_EQ(w.app.opened, (std::vector<std::wstring>{LR"(D:\Parts\P200\P200.pwi)", kP100W}));
    // The outer run builds its path after the warning and so overwrites the one for P200 that the
    // nested run left.
    EXPECT_EQ(w.addIn.PartFilePath(), kP100W);
    EXPECT_EQ(w.ports.fileSystems.NumberOf(w.addIn.HeldFileSystem()), 3);
    EXPECT_EQ(w.ports.fileSystems.AliveCount(), 1);
}

// With no document active neither run shows the warning. Only P200 is on disk, so the outer run
// reaches the box and the nested one opens its document.
TEST(FW_OnFileChanged, NestedEventWhileTheMissingDocumentBoxIsOpen) {
    Connected w;
    mRegistryStuff::sPartDirectory() = kParts;
    w.WritePartChangeFile(L"PART:P100\r\n");
    w.disk.AddFile(LR"(D:\Parts\P200\P200.pwi)");
    w.ports.log.At(Missing(kP100)).Do([&w] {
        w.WritePartChangeFile(L"PART:P200\r\n");
        EXPECT_EQ(w.ports.watchers.FireLatest(), kOk);
        // The nested run has deleted the file for P200, so this one gives the outer run's clean-up
        // something to find. The log below ends with its deletion and has no read for it.
        w.WritePartChangeFile(L"PART:P300\r\n");  // the next part, already written
    });

    EXPECT_EQ(w.ports.watchers.FireLatest(), kOk);

    const std::vector<std::string> log = {
        kEvent, kCreate, kTestBvn, kReadBvn, kDeleteBvn, kHasActive, TestDocument(kP100),
        Missing(kP100),
        // the nested run
        kEvent, kCreate, "fs#2.Release()", "fs#3.FileExists(" + kBvn + ")",
        "fs#3.ReadAllText(" + kBvn + ")", "fs#3.RemoveFile(" + kBvn + ")", kHasActive,
        TestDocument(kP200, 3), Open(kP200), kFirstCommand, kSecondCommand,
        // the outer run's clean-up, on the object held now
        "fs#3.FileExists(" + kBvn + ")", "fs#3.RemoveFile(" + kBvn + ")"};
    EXPECT_EQ(w.ports.log.Lines(), log);
    EXPECT_FALSE(w.disk.HasFile(kBvnPath));
    // The outer run built its path before the box, unlike in the test with the warning, so the
    // path of the nested run is the one that remains.
    EXPECT_EQ(w.addIn.PartFilePath(), LR"(D:\Parts\P200\P200.pwi)");  // built last
    EXPECT_EQ(w.ports.fileSystems.AliveCount(), 1);
}

// Disconnect releases the held file-system object and the watcher while the handler is still on
// the stack. After the box both runs need that object, for the document's test or for the
// clean-up, and fail with kObjectNotSet before another call is logged.
TEST(FW_OnFileChanged, DisconnectWhileABoxIsOpenFailsTheRunAfterTheBox) {
    const struct {
        const char* what;
        std::optional<std::wstring> active;
        std::string box;
        std::vector<std::string> log;
        // The two values show when the path is built. After the warning the directory is already
        // empty, which gives \P100\P100.pwi; before the missing-document box it was still
        // D:\Parts.
        std::wstring partFilePath;
    } cases[] = {
        {"the warning", L"Other.pwi", kWarning,
         Taken({kHasActive, kActiveName, kWarning, "fs#2.Release()", "watcher#1.Release()"}),
         LR"(\P100\P100.pwi)"},
        {"the missing-document box", std::nullopt, Missing(kP100),
         Taken({kHasActive, TestDocument(kP100), Missing(kP100), "fs#2.Release()",
                "watcher#1.Release()"}),
         kP100W},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Connected w;
        mRegistryStuff::sPartDirectory() = kParts;
        w.WritePartChangeFile(L"PART:P100\r\n");
        w.app.activeDocument = c.active;
        w.ports.log.At(c.box).Do([&w] { w.addIn.IPowerSolutionAddIn_OnDisconnect(true); });

        EXPECT_EQ(w.ports.watchers.FireLatest(), kObjectNotSet);

        std::vector<std::string> log{kEvent};
        log.insert(log.end(), c.log.begin(), c.log.end());
        EXPECT_EQ(w.ports.log.Lines(), log);
        EXPECT_EQ(w.addIn.PartFilePath(), c.partFilePath);
        EXPECT_EQ(w.addIn.HeldFileSystem(), nullptr);
        // Zero here, where a run without a disconnect leaves one: the failing run must not create
        // a new object in place of the one released.
        EXPECT_EQ(w.ports.fileSystems.AliveCount(), 0);
    }
}

// A named part that opens nothing is reported once, whatever the box says; a part that opens,
// is already active or is no part at all reports nothing.
TEST(FW_OnFileChanged, ReportsEachNamedPartItDoesNotOpen) {
    struct Row {
        const char* what;
        std::wstring content;
        std::optional<std::wstring> active;
        std::vector<std::string> notOpened;
    };
    const Row rows[] = {
        {"missing document",
         L"PART:P999\r\n",
         std::nullopt,
         {R"(P999 no document D:\Parts\P999\P999.pwi)"}},
        {"missing document after the warning",
         L"PART:P999\r\n",
         L"Other.pwi",
         {R"(P999 no document D:\Parts\P999\P999.pwi)"}},
        {"empty name", L"PART:\r\n", std::nullopt, {R"( outside D:\Parts\\.pwi)"}},
        {"a name that leaves the parts directory",
         L"PART:..\\Secret\r\n",
         std::nullopt,
         {R"(..\Secret outside D:\Parts\..\Secret\..\Secret.pwi)"}},
        {"opened", L"PART:P100\r\n", std::nullopt, {}},
        {"already active", L"PART:P100\r\n", L"P100.pwi", {}},
        {"MOVE", L"PART:MOVE\r\n", std::nullopt, {}},
        {"unfinished line", L"PART:P999", std::nullopt, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Connected w;
        mRegistryStuff::sPartDirectory() = kParts;
        w.disk.AddFile(kP100W);
        w.WritePartChangeFile(row.content);
        w.app.activeDocument = row.active;
        w.ports.watchers.FireLatest();
        EXPECT_EQ(w.ports.diagnostics.notOpened, row.notOpened);
    }
}

// Calls the handler directly, as there is no watcher to fire. The run creates its own file-system
// object and gets as far as deleting the file; the host application is the first thing it lacks.
TEST(FW_OnFileChanged, WithoutConnectFailsAtTheFirstMissingReference) {
    FakePorts ports;
    cBrevon addIn{ports.Ports()};
    addIn.sBvnPath = kBvnPath;
    ports.fileSystems.disk.AddFile(kBvnPath, L"PART:P100\r\n");

    // Without the watcher in between, the failure arrives as an exception. It is caught by hand,
    // since EXPECT_THROW would check its type but not its status.
    try {
        addIn.FW_OnFileChanged(0);
        ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.status(), kObjectNotSet);
    }
    // No event line at the front, and the object is fs#1 because no connect made one before it.
    // The deletion is not undone by the failure that follows.
    EXPECT_EQ(ports.log.Lines(),
              (std::vector<std::string>{"fileSystems.Create()", "fs#1.FileExists(" + kBvn + ")",
                                        "fs#1.ReadAllText(" + kBvn + ")",
                                        "fs#1.RemoveFile(" + kBvn + ")"}));
}

// The watcher reports the handler's own deletion while the deletion is still returning.
TEST(FW_OnFileChanged, EventForItsOwnDeletionHasNoEffect) {
    Connected w;
    mRegistryStuff::sPartDirectory() = kParts;
    w.WritePartChangeFile(L"PART:P100\r\n");
    w.disk.AddFile(kP100W);
    // AfterEffect matters: the file has gone when the nested event comes, as it would for a real
    // notice of the deletion. Fired before the effect, the nested run would find the file and take
    // the part itself.
    w.ports.log.At(kDeleteBvn).AfterEffect().Do([&w] {
        EXPECT_EQ(w.ports.watchers.FireLatest(2), kOk);
    });

    EXPECT_EQ(w.ports.watchers.FireLatest(), kOk);

    // The nested run replaces the held object, yet fs#2 is released only after both of its tests,
    // not right after Create as in the other nested runs. The outer call to RemoveFile still has a
    // reference; without it the object would be destroyed inside its own method.
    const std::vector<std::string> log = {
        kEvent, kCreate, kTestBvn, kReadBvn, kDeleteBvn,
        // the nested run finds no file; the outer deletion still holds fs#2
        "watcher#1.OnFileChanged(2)", kCreate, "fs#3.FileExists(" + kBvn + ")",
        "fs#3.FileExists(" + kBvn + ")", "fs#2.Release()",
        // the outer run goes on with the object held now
        kHasActive, TestDocument(kP100, 3), Open(kP100), kFirstCommand, kSecondCommand};
    EXPECT_EQ(w.ports.log.Lines(), log);
    // The outer run creates no further object when it goes on, so the one from the nested run is
    // still held at the end.
    EXPECT_EQ(w.ports.fileSystems.NumberOf(w.addIn.HeldFileSystem()), 3);
    EXPECT_EQ(w.ports.fileSystems.AliveCount(), 1);
}

}  // namespace
}  // namespace brevon

#include <gtest/gtest.h>

#include <string>

#include "check/AddInDebugLine.h"
#include "check/FailureAdvice.h"
#include "check/PartChangeFileTracker.h"
#include "check/Timeline.h"

namespace brevon::check {
namespace {

constexpr wchar_t kModule[] = L"DI4300BrevonAddIn";
constexpr wchar_t kFile[] = L"C:\\Orvanis\\Armdata\\Brevon.txt";

TEST(AddInDebugLine, ReadsEachShapeTheAddInWritesAndNothingElse) {
    const struct {
        const char* what;
        std::wstring line;
        bool ours;
        AddInDebugLine parsed;
    } cases[] = {
        {"while, raised at",
         L"DI4300BrevonAddIn: OnFileChanged failed with 0x800A0046 while deleting the "
         L"part-change file, raised at addin/PartChange.cpp:50",
         true,
         {L"OnFileChanged", 0x800A0046u, L"deleting the part-change file", L"",
          L"addin/PartChange.cpp:50"}},
        {"raised at only",
         L"DI4300BrevonAddIn: OnConnect failed with 0x80004003, raised at core/Held.h:20",
         true,
         {L"OnConnect", 0x80004003u, L"", L"", L"core/Held.h:20"}},
        {"detail",
         L"DI4300BrevonAddIn: Creating Scripting.FileSystemObject failed with 0x80040154: the "
         L"add-in's own file-system object serves instead",
         true,
         {L"Creating Scripting.FileSystemObject", 0x80040154u, L"",
          L"the add-in's own "
          L"file-system object serves "
          L"instead",
          L""}},
        {"status alone",
         L"DI4300BrevonAddIn: OnDisconnect failed with 0x8000ffff",
         true,
         {L"OnDisconnect", 0x8000FFFFu, L"", L"", L""}},
        {"cut short while doing",
         L"DI4300BrevonAddIn: OnFileChanged failed with 0x80070005 while deleting the pa",
         true,
         {L"OnFileChanged", 0x80070005u, L"deleting the pa", L"", L""}},
        {"another program",
         L"Other: OnFileChanged failed with 0x80070005 while deleting",
         false,
         {}},
        {"our name inside another's line",
         L"Loader: DI4300BrevonAddIn: OnConnect failed with 0x80070005",
         false,
         {}},
        {"no status", L"DI4300BrevonAddIn: OnConnect failed with 0x8007", false, {}},
        {"not hex", L"DI4300BrevonAddIn: OnConnect failed with 0x8007000G", false, {}},
        {"no operation", L"DI4300BrevonAddIn:  failed with 0x80070005", false, {}},
        {"something after the status",
         L"DI4300BrevonAddIn: OnConnect failed with 0x80070005 and more",
         false,
         {}},
        {"a line of ours that is no failure", L"DI4300BrevonAddIn: loaded", false, {}},
        {"empty", L"", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<AddInDebugLine> parsed = ParseAddInDebugLine(c.line, kModule);
        ASSERT_EQ(parsed.has_value(), c.ours);
        if (!parsed) continue;
        EXPECT_EQ(parsed->operation, c.parsed.operation);
        EXPECT_EQ(parsed->status, c.parsed.status);
        EXPECT_EQ(parsed->doing, c.parsed.doing);
        EXPECT_EQ(parsed->detail, c.parsed.detail);
        EXPECT_EQ(parsed->raisedAt, c.parsed.raisedAt);
    }
}

TEST(FailureAdvice, SaysWhatHappenedAndWhatToDoForEachKindOfFailure) {
    const struct {
        const char* what;
        AddInDebugLine line;
        std::wstring says;     // the whole sentence, or a piece of it
        std::wstring advises;  // a piece of the advice; empty for none
        bool failure;
    } cases[] = {
        {"deletion refused by the scripting object",
         {L"OnFileChanged", 0x800A0046u, L"deleting the part-change file", L"", L""},
         L"At a part change, the add-in read the part-change file but could not delete it: "
         L"permission denied.",
         L"the right to delete files in C:\\Orvanis\\Armdata (folder Properties",
         true},
        {"deletion refused by our own file services",
         {L"OnFileChanged", 0x80070005u, L"deleting the part-change file", L"", L""},
         L"could not delete it: access denied.",
         L"read-only attribute of C:\\Orvanis\\Armdata\\Brevon.txt",
         true},
        {"file left from before at connect",
         {L"OnConnect", 0x800A0046u, L"deleting the part-change file left from before", L"", L""},
         L"While connecting, the add-in could not delete a part-change file left from before, "
         L"and did not connect: permission denied.",
         L"then restart the host",
         true},
        {"deletion while another program holds the file",
         {L"OnFileChanged", 0x80070020u, L"deleting the part-change file", L"", L""},
         L"could not delete it: the file is in use by another program.",
         L"virus scanner",
         true},
        {"line without its carriage return",
         {L"OnFileChanged", 0x80070057u, L"reading the part name", L"", L""},
         L"no complete line yet",
         L"shows the waiting file's encoding",
         true},
        {"parts directory on a server gone",
         {L"OnFileChanged", 0x80070035u, L"looking for the part document", L"", L""},
         L"the parts directory or the part's folder could not be reached: the network path "
         L"was not found.",
         L"how long it takes to answer",
         true},
        {"a kind without a row of its own takes the doing's general row",
         {L"OnFileChanged", 0x80070002u, L"opening the part document", L"", L""},
         L"the host could not open the part's document: file not found.",
         L"Open the document",
         true},
        {"the host gone",
         {L"OnFileChanged", 0x800706BAu, L"asking the host for the active document", L"", L""},
         L"At a part change, the host stopped answering (the server is unavailable).",
         L"Restart the host",
         true},
        {"out of memory",
         {L"OnConnect", 0x8007000Eu, L"", L"out of memory", L""},
         L"While connecting, the host ran out of memory",
         L"Close documents",
         true},
        {"the watcher's event without its argument",
         {L"OnFileChanged", 0x8002000Eu, L"", L"the event came without its one argument", L""},
         L"sent an event without its argument",
         L"PowerINSPECT",
         true},
        {"the file services' fallback",
         {L"Creating Scripting.FileSystemObject", 0x80040154u, L"", L"serves instead", L""},
         L"cannot be created here (class not registered): the add-in uses its own file "
         L"services.",
         L"",
         false},
        {"a doing this check does not know",
         {L"Invoke", 0x80020009u, L"telling a joke", L"", L""},
         L"In Invoke, the add-in failed while telling a joke: status 0x80020009.",
         L"send this line to Brevon's support",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FailureExplained explained = ExplainFailure(c.line, kFile);
        EXPECT_NE(explained.says.find(c.says), std::wstring::npos)
            << ::testing::PrintToString(explained.says);
        if (c.advises.empty())
            EXPECT_EQ(explained.advice, L"");
        else
            EXPECT_NE(explained.advice.find(c.advises), std::wstring::npos)
                << ::testing::PrintToString(explained.advice);
        EXPECT_EQ(explained.failure, c.failure);
    }
}

std::vector<std::string> Names(const PartChangeFileTracker::Events& events) {
    std::vector<std::string> names;
    for (const TimelineEvent& event : events) names.push_back(event.name);
    return names;
}

TEST(PartChangeFileTracker, TellsAFileTakenAtOnceAppearingAndGoing) {
    PartChangeFileTracker tracker(kFile, 5000, 3000);
    const auto appeared = tracker.Appeared(100, 11);
    ASSERT_EQ(Names(appeared), std::vector<std::string>{"file-appeared"});
    EXPECT_EQ(appeared[0].says,
              L"The part-change file appeared: " + std::wstring(kFile) + L", 11 bytes.");
    // The same size again is the same write told twice.
    EXPECT_TRUE(tracker.Changed(101, 11).empty());
    const auto gone = tracker.Gone(112);
    ASSERT_EQ(Names(gone), std::vector<std::string>{"file-gone"});
    EXPECT_EQ(gone[0].afterMilliseconds, 12);
    EXPECT_EQ(gone[0].says, L"The part-change file went 12 ms after it appeared: taken.");
    EXPECT_FALSE(gone[0].problem);
    EXPECT_TRUE(tracker.Tick(10000).empty());
    EXPECT_EQ(tracker.Taken(), 1);
    EXPECT_TRUE(tracker.OutcomePending());
    EXPECT_EQ(tracker.LeftUntaken(), 0);
}

TEST(PartChangeFileTracker, TellsOnceOfAFileThatStaysAndWhyByWhatCameBefore) {
    const FailureExplained deletion = ExplainFailure(
        {L"OnFileChanged", 0x800A0046u, L"deleting the part-change file", L"", L""}, kFile);
    const FailureExplained fallback =
        ExplainFailure({L"Creating Scripting.FileSystemObject", 0x80040154u, L"", L"", L""}, kFile);
    const struct {
        const char* what;
        const FailureExplained* before;
        std::wstring says;
        std::wstring advises;
    } cases[] = {
        {"nothing came", nullptr, L"has stayed 5.0 s: nothing took it. The host is not running",
         L"check that Brevon is on the list"},
        {"a fallback is no failure", &fallback, L"nothing took it", L"on the list"},
        {"the add-in failed with it", &deletion,
         L"has stayed 5.0 s: the add-in failed with it (see above) and left it there.",
         L"the right to delete files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PartChangeFileTracker tracker(kFile, 5000, 3000);
        tracker.Appeared(1000, 11);
        if (c.before) tracker.AddInFailed(*c.before);
        EXPECT_TRUE(tracker.Tick(5999).empty());
        const auto stays = tracker.Tick(6000);
        ASSERT_EQ(Names(stays), std::vector<std::string>{"file-stays"});
        EXPECT_NE(stays[0].says.find(c.says), std::wstring::npos)
            << ::testing::PrintToString(stays[0].says);
        EXPECT_NE(stays[0].advice.find(c.advises), std::wstring::npos)
            << ::testing::PrintToString(stays[0].advice);
        EXPECT_TRUE(stays[0].problem);
        EXPECT_TRUE(tracker.Tick(60000).empty());
        EXPECT_EQ(tracker.LeftUntaken(), 1);
    }
}

TEST(PartChangeFileTracker, MakesSenseOfNoticesThatCameOutOfOrderOrWereMissed) {
    PartChangeFileTracker tracker(kFile, 5000, 3000);
    EXPECT_TRUE(tracker.Gone(10).empty()) << "a file never seen cannot go";
    // A change of a file whose appearance was not told is its appearance.
    EXPECT_EQ(Names(tracker.Changed(20, 9)), std::vector<std::string>{"file-appeared"});
    const auto grew = tracker.Changed(30, 11);
    ASSERT_EQ(Names(grew), std::vector<std::string>{"file-changed"});
    EXPECT_EQ(grew[0].afterMilliseconds, 10);
    // Renamed onto a file that is there: a change.
    EXPECT_EQ(Names(tracker.Appeared(40, 12)), std::vector<std::string>{"file-changed"});
    // A failure before the file went is named when it goes.
    tracker.AddInFailed(
        ExplainFailure({L"OnFileChanged", 0x80070057u, L"reading the part name", L"", L""}, kFile));
    const auto gone = tracker.Gone(1500);
    EXPECT_NE(gone[0].says.find(L"went 1.5 s after it appeared: taken. The add-in failed with "
                                L"it before"),
              std::wstring::npos)
        << ::testing::PrintToString(gone[0].says);
    // A file there before the watch began.
    PartChangeFileTracker waiting(kFile, 5000, 3000);
    EXPECT_EQ(Names(waiting.Waiting(0, 11)), std::vector<std::string>{"file-waiting"});
    EXPECT_EQ(Names(waiting.Tick(5000)), std::vector<std::string>{"file-stays"});
}

TEST(PartNotOpenedLine, ReadsThePartTheDocumentAndThePartsDirectoryFromEitherReason) {
    using Reason = PartNotOpenedLine::Reason;
    const struct {
        const char* what;
        std::wstring line;
        bool ours;
        PartNotOpenedLine parsed;
    } cases[] = {
        {"no document",
         L"DI4300BrevonAddIn: part P999 not opened: no document C:\\Demo\\Parts\\P999\\P999.pwi",
         true,
         {L"P999", Reason::NoDocument, L"C:\\Demo\\Parts\\P999\\P999.pwi", L"C:\\Demo\\Parts"}},
        {"out of the parts directory",
         L"DI4300BrevonAddIn: part ..\\P1 not opened: its document leads out of the parts "
         L"directory: C:\\Demo\\Parts\\..\\P1\\..\\P1.pwi",
         true,
         {L"..\\P1", Reason::OutsidePartsDirectory, L"C:\\Demo\\Parts\\..\\P1\\..\\P1.pwi",
          L"C:\\Demo\\Parts"}},
        {"the default directory keeps its own backslash",
         L"DI4300BrevonAddIn: part P2 not opened: no document C:\\Ruza\\Parts\\\\P2\\P2.pwi",
         true,
         {L"P2", Reason::NoDocument, L"C:\\Ruza\\Parts\\\\P2\\P2.pwi", L"C:\\Ruza\\Parts\\"}},
        {"an empty directory",
         L"DI4300BrevonAddIn: part P3 not opened: no document \\P3\\P3.pwi",
         true,
         {L"P3", Reason::NoDocument, L"\\P3\\P3.pwi", L""}},
        {"a name that holds the marker",
         L"DI4300BrevonAddIn: part A not opened: no document B not opened: no document "
         L"C:\\P\\A not opened: no document B\\A not opened: no document B.pwi",
         true,
         {L"A not opened: no document B", Reason::NoDocument,
          L"C:\\P\\A not opened: no document B\\A not opened: no document B.pwi", L"C:\\P"}},
        {"cut short: the directory is not known",
         L"DI4300BrevonAddIn: part P4 not opened: no document C:\\Very\\Long\\P4\\P4.p",
         true,
         {L"P4", Reason::NoDocument, L"C:\\Very\\Long\\P4\\P4.p", std::nullopt}},
        {"a failure line", L"DI4300BrevonAddIn: OnFileChanged failed with 0x80070005", false, {}},
        {"another program", L"Other: part P1 not opened: no document C:\\P\\P1\\P1.pwi", false, {}},
        {"no name", L"DI4300BrevonAddIn: part  not opened: no document \\\\.pwi", false, {}},
        {"no reason", L"DI4300BrevonAddIn: part P1 opened", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<PartNotOpenedLine> parsed = ParsePartNotOpenedLine(c.line, kModule);
        ASSERT_EQ(parsed.has_value(), c.ours);
        if (!parsed) continue;
        EXPECT_EQ(parsed->part, c.parsed.part);
        EXPECT_EQ(parsed->reason, c.parsed.reason);
        EXPECT_EQ(parsed->document, c.parsed.document);
        EXPECT_EQ(parsed->partsDirectory, c.parsed.partsDirectory);
    }
}

TEST(FailureAdvice, NamesWhatIsMissingOfAPartNotOpened) {
    const PartNotOpenedLine noDocument{L"P999", PartNotOpenedLine::Reason::NoDocument,
                                       L"C:\\Demo\\Parts\\P999\\P999.pwi", L"C:\\Demo\\Parts"};
    PartNotOpenedLine outside = noDocument;
    outside.reason = PartNotOpenedLine::Reason::OutsidePartsDirectory;
    PartNotOpenedLine cut = noDocument;
    cut.partsDirectory.reset();
    PartNotOpenedLine spaced{L"P 1", PartNotOpenedLine::Reason::NoDocument,
                             L"C:\\Demo\\Parts\\P 1\\P 1.pwi", L"C:\\Demo\\Parts"};
    const struct {
        const char* what;
        const PartNotOpenedLine& line;
        PartPlaces places;
        std::wstring says;
        std::wstring advises;
    } cases[] = {
        {"no parts directory",
         noDocument,
         {false, false, false},
         L"At a part change, part P999 was not opened: the parts directory C:\\Demo\\Parts does "
         L"not exist, so there is no document C:\\Demo\\Parts\\P999\\P999.pwi.",
         L"the add-in asks for the folder"},
        {"a parts directory that did not answer",
         noDocument,
         {std::nullopt, false, false},
         L"there is no document C:\\Demo\\Parts\\P999\\P999.pwi, and the parts directory "
         L"C:\\Demo\\Parts did not answer within 5.0 s when the watch asked it.",
         L"a server asleep"},
        {"no part folder",
         noDocument,
         {true, false, false},
         L"the parts directory C:\\Demo\\Parts has no folder P999, so there is no document "
         L"C:\\Demo\\Parts\\P999\\P999.pwi.",
         L"Check the part name the arm software sends (P999). If it is right, make the part's "
         L"folder C:\\Demo\\Parts\\P999 and save"},
        {"no document in the folder",
         noDocument,
         {true, true, false},
         L"its folder C:\\Demo\\Parts\\P999 holds no document P999.pwi",
         L"Save the part's inspection document as C:\\Demo\\Parts\\P999\\P999.pwi"},
        {"a document that came later",
         noDocument,
         {true, true, true},
         L"there is one now.",
         L"Name the part again"},
        {"out of the parts directory",
         outside,
         {},
         L"its name leads out of the parts directory C:\\Demo\\Parts",
         L"the part's name alone"},
        {"a line cut short",
         cut,
         {},
         L"there is no document C:\\Demo\\Parts\\P999\\P999.pwi.",
         L"BrevonCheck --part P999 shows"},
        {"a name the command line must quote",
         spaced,
         {true, true, false},
         L"holds no document",
         L"BrevonCheck --part \"P 1\" shows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FailureExplained explained = ExplainPartNotOpened(c.line, c.places, 5000);
        EXPECT_TRUE(explained.failure);
        EXPECT_NE(explained.says.find(c.says), std::wstring::npos)
            << ::testing::PrintToString(explained.says);
        EXPECT_NE(explained.advice.find(c.advises), std::wstring::npos)
            << ::testing::PrintToString(explained.advice);
    }
}

// A part change worked only when the add-in told nothing of it: each way of telling, and of
// staying silent, against what the timeline then says.
TEST(PartChangeFileTracker, TellsAPartChangeWorkedOnlyWhenNothingCameOfIt) {
    const FailureExplained openFailed = ExplainFailure(
        {L"OnFileChanged", 0x80004005u, L"opening the part document", L"", L""}, kFile);
    enum class Then { Nothing, NotOpenedWhileThere, NotOpenedAfter, FailedAfter };
    const struct {
        const char* what;
        Then then;
        std::vector<std::string> goneEvents;
        std::wstring goneSays;  // piece of file-gone's text
        bool due;               // the outcome due at 3 s after the take
    } cases[] = {
        {"nothing came", Then::Nothing, {"file-gone"}, L"taken.", true},
        {"not opened, told before the file's removal was read",
         Then::NotOpenedWhileThere,
         {"file-gone"},
         L"taken. Its part was not opened (see above).",
         false},
        {"not opened, told after", Then::NotOpenedAfter, {"file-gone"}, L"taken.", false},
        {"the open failed", Then::FailedAfter, {"file-gone"}, L"taken.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PartChangeFileTracker tracker(kFile, 5000, 3000);
        tracker.Appeared(1000, 11);
        if (c.then == Then::NotOpenedWhileThere) tracker.PartNotOpened(1005);
        const auto gone = tracker.Gone(1010);
        EXPECT_EQ(Names(gone), c.goneEvents);
        EXPECT_NE(gone.back().says.find(c.goneSays), std::wstring::npos)
            << ::testing::PrintToString(gone.back().says);
        if (c.then == Then::NotOpenedAfter) tracker.PartNotOpened(1005);
        if (c.then == Then::FailedAfter) tracker.AddInFailed(openFailed);
        EXPECT_FALSE(tracker.OutcomeDue(4009));
        EXPECT_EQ(tracker.OutcomeDue(4010), c.due);
        const auto worked = tracker.Worked(4010, L"The parts directory answered.", L"");
        EXPECT_EQ(worked.empty(), !c.due);
        EXPECT_EQ(tracker.ChangesWorked(), c.due ? 1 : 0);
        if (!worked.empty()) {
            EXPECT_EQ(worked[0].says,
                      L"Nothing came from the add-in in 3.0 s after it took the part-change file: "
                      L"the part change worked. The parts directory answered.");
            EXPECT_FALSE(worked[0].problem);
        }
        EXPECT_FALSE(tracker.OutcomePending());
    }

    // The add-in took the next file and told nothing of the one before: that one worked.
    PartChangeFileTracker tracker(kFile, 5000, 3000);
    tracker.Appeared(0, 11);
    tracker.Gone(5);
    tracker.Appeared(1000, 11);
    EXPECT_EQ(Names(tracker.Gone(1005)),
              (std::vector<std::string>{"part-change-worked", "file-gone"}));
    // A held host, and a watch that ends too soon to know.
    const auto waits = tracker.HostWaits(9000, L"The parts directory did not answer.", L"Wake it.");
    ASSERT_EQ(Names(waits), std::vector<std::string>{"part-change-waits"});
    EXPECT_TRUE(waits[0].problem);
    EXPECT_NE(waits[0].says.find(L"took the part-change file 8.0 s ago and has told nothing "
                                 L"since: the host is held at this part change."),
              std::wstring::npos)
        << ::testing::PrintToString(waits[0].says);
    EXPECT_EQ(tracker.ChangesHostWaits(), 1);
    tracker.Appeared(10000, 11);
    tracker.Gone(10001);
    const auto untold = tracker.Untold(10500);
    ASSERT_EQ(Names(untold), std::vector<std::string>{"part-change-untold"});
    EXPECT_FALSE(untold[0].problem);
    EXPECT_EQ(tracker.ChangesWorked(), 1);

    // The line before the folder's notice of its file: that file's part change.
    PartChangeFileTracker early(kFile, 5000, 3000);
    early.PartNotOpened(100);
    early.Appeared(150, 11);
    EXPECT_NE(early.Gone(151).back().says.find(L"Its part was not opened"), std::wstring::npos);
    EXPECT_FALSE(early.OutcomePending());
    // Long after the line, a file is another part change.
    early.PartNotOpened(10000);
    early.Appeared(12001, 11);
    early.Gone(12002);
    EXPECT_TRUE(early.OutcomePending());

    // The alignment warning open at a part change: nothing is said of it, nor of one the host
    // takes inside the box; its time starts again once the box is answered.
    PartChangeFileTracker boxed(kFile, 5000, 3000);
    boxed.Appeared(0, 11);
    boxed.Gone(5);
    ASSERT_EQ(Names(boxed.WaitsForBox(3005)), std::vector<std::string>{"part-change-box"});
    EXPECT_TRUE(boxed.WaitsForBox(3205).empty());
    boxed.Appeared(4000, 11);
    EXPECT_EQ(Names(boxed.Gone(4001)), std::vector<std::string>{"file-gone"});
    boxed.BoxAnswered(6000);
    EXPECT_FALSE(boxed.OutcomeDue(8999));
    EXPECT_TRUE(boxed.OutcomeDue(9000));
    boxed.PartNotOpened(9001);
    EXPECT_FALSE(boxed.OutcomePending());
    EXPECT_EQ(boxed.ChangesWorked(), 0);
}

TEST(Timeline, TextKeepsTheRawLineAndJsonIsOneObjectPerLine) {
    TimelineEvent event;
    event.source = Source::AddIn;
    event.name = "add-in-failure";
    event.problem = true;
    event.says = L"At a part change, it failed.";
    event.advice = L"Do \"this\".";
    event.raw = L"DI4300BrevonAddIn: OnFileChanged failed with 0x80070005";
    event.process = 412;
    EXPECT_EQ(TimelineText(L"10:42:07.123", event),
              L"10:42:07.123  add-in  PROBLEM At a part change, it failed.\r\n"
              L"                      What to do: Do \"this\".\r\n"
              L"                      Line received from process 412: DI4300BrevonAddIn: "
              L"OnFileChanged failed with 0x80070005\r\n");
    const EventStamp stamp{L"10:42:07.123", L"2027-01-04T09:42:07.123Z", L"STATION-7"};
    EXPECT_EQ(TimelineJson(stamp, event),
              "{\"time\":\"10:42:07.123\",\"timestamp\":\"2027-01-04T09:42:07.123Z\","
              "\"station\":\"STATION-7\",\"source\":\"add-in\",\"event\":\"add-in-failure\","
              "\"problem\":true,\"says\":\"At a part change, it failed.\",\"advice\":\"Do "
              "\\\"this\\\".\",\"raw\":\"DI4300BrevonAddIn: OnFileChanged failed with "
              "0x80070005\",\"process\":412}\r\n");

    TimelineEvent file;
    file.source = Source::File;
    file.name = "file-gone";
    file.says = L"Went.";
    file.path = kFile;
    file.bytes = 11;
    file.afterMilliseconds = 12;
    EXPECT_EQ(TimelineText(L"10:42:07.135", file), L"10:42:07.135  file    Went.\r\n");
    EXPECT_EQ(TimelineJson({L"10:42:07.135", L"2027-01-04T09:42:07.135Z", L"S"}, file),
              "{\"time\":\"10:42:07.135\",\"timestamp\":\"2027-01-04T09:42:07.135Z\","
              "\"station\":\"S\",\"source\":\"file\",\"event\":\"file-gone\","
              "\"problem\":false,\"says\":\"Went.\",\"advice\":\"\",\"path\":"
              "\"C:\\\\Orvanis\\\\Armdata\\\\Brevon.txt\",\"bytes\":11,\"afterMs\":12}\r\n");
}

}  // namespace
}  // namespace brevon::check

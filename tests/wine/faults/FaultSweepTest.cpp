// The fault sweep through the real DLL: every scenario of connecting, part changes,
// disconnecting and the dialog, run once without a fault and then again with the k-th call on
// the host's objects (and, apart, on the watchers) failing, for k = 1, 2, ... until the
// scenario runs through without meeting the fault. Each run must hand the failure back as a
// status and stop there, undo nothing, and leave nothing behind once disconnected.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/wine/faults/CaseWatchdog.h"
#include "tests/wine/faults/Leftovers.h"
#include "tests/wine/faults/ResultsTable.h"
#include "tests/wine/faults/Station.h"
#include "tests/wine/faults/World.h"
#include "tests/wine/integration/Machine.h"
#include "tests/wine/support/DialogDriver.h"
#include "tests/wine/support/HexStatus.h"
#include "tests/wine/support/StatusAssertions.h"
#include "tests/wine/support/WatcherEvents.h"
#include "tools/armsim/PartChangeWriter.h"

namespace brevon::faults {
namespace {

using namespace std::chrono_literals;
using namespace integration;
using footprint::ProcessFootprint;
using testing::DialogDriver;
using testing::DialogHandle;

// A status no platform call makes, so that where it comes out shows where it went in.
constexpr HRESULT kInjected = static_cast<HRESULT>(0x8004FA17);
constexpr LONG kMostCalls = 200;  // a scenario that counts more calls than this has run away

// Calls whose failure the add-in rightly survives: the watcher's type information only tells
// the member id of OnFileChanged, which the stand-in's default (1) gives as well, and a failed
// unsubscription still releases the watcher, which ends the subscription with it.
const std::wstring kSurvivable[] = {
    L"FileWatcher.QueryInterface({B196B283-BAB4-101A-B69C-00AA00341D07})",  // IProvideClassInfo
    L"FileWatcher.GetClassInfo",
    L"ConnectionPoint.Unadvise",
};

// What one run of a scenario showed.
struct Outcome {
    std::vector<HRESULT> hostAnswers;   // OnConnect and OnDisconnect, in the order made
    std::vector<HRESULT> eventAnswers;  // the watcher's events during the armed steps
    std::vector<std::wstring> actions;  // during the armed steps
    bool fileThere = false;             // the part-change file, after the armed steps
    HeldOnHost heldAfterArmed;          // before the disconnect that follows them
    LONG counted = 0;
    std::wstring failedCall;
    HRESULT failedStatus = S_OK;
    HeldOnHost heldAfterDisconnect;
    ProcessFootprint left;
    std::string problems;  // of the user at the dialog
};

// What a scenario's steps work on.
struct Case {
    World& world;
    Outcome& run;

    void Connect() { run.hostAnswers.push_back(world.Connect()); }
    void Disconnect() { run.hostAnswers.push_back(world.Disconnect()); }
    // Connects while a user answers the dialog, if it comes.
    void ConnectWithUser(std::optional<std::wstring> typed, DialogDriver::Button button,
                         DialogDriver::Script meanwhile = {}) {
        DialogDriver user(DialogDriver::Answer(std::move(typed), button, std::move(meanwhile)));
        Connect();
        run.problems += user.Stop();
    }
};

struct Scenario {
    const char* name;
    std::function<void()> machine;      // what differs from the prepared machine
    std::function<void(Case&)> before;  // without a fault
    std::function<void(Case&)> armed;   // with one
    bool connectArmed = false;          // the armed steps connect
    bool staleFile = false;             // the part-change file is there before connect
};

void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

void Nothing(Case&) {}
void NoChange() {}

void ConnectOnly(Case& c) {
    c.Connect();
}

void ConnectFirst(Case& c) {
    c.Connect();
    ASSERT_HR(S_OK, c.run.hostAnswers.back());
}

void NameP100(Case& c) {
    EXPECT_TRUE(c.world.NamePart(PartChangeLine("P100")));
}

void WithoutPartsFolder() {
    ASSERT_NO_FATAL_FAILURE(SetPartDirectorySetting(L"C:\\Missing\\Parts"));
}

// A step sent to the dialog's thread, and whether it ran through there.
struct DialogThreadStep {
    const std::function<void()>* step;
    bool done = false;
};

UINT DialogThreadStepMessage() {
    static const UINT message = RegisterWindowMessageW(L"BrevonFaultSweepStep");
    return message;
}

LRESULT CALLBACK RunDialogThreadStep(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == DialogThreadStepMessage()) {
        auto* call = reinterpret_cast<DialogThreadStep*>(sent->lParam);
        try {
            (*call->step)();
            call->done = true;
        } catch (...) {
            // not done: the caller tells
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Runs `step` on the dialog's thread, between two of its messages: nothing that thread would
// handle, a watcher's notice among them, comes in the middle of it. False when it failed.
bool OnDialogThread(const DialogHandle& dialog, const std::function<void()>& step) {
    DialogThreadStep call{&step};
    const HHOOK hook =
        SetWindowsHookExW(WH_CALLWNDPROC, RunDialogThreadStep, nullptr, dialog.Thread());
    if (!hook) return false;
    SendMessageW(dialog.Window(), DialogThreadStepMessage(), 0, reinterpret_cast<LPARAM>(&call));
    UnhookWindowsHookEx(hook);
    return call.done;
}

// While the dialog is open the user makes the missing folder with P100's document in it, and
// the arm software names P100: the handler runs inside the dialog's loop and opens it. The
// file is written on the dialog's thread, as the other scenarios write it on the thread that
// handles the events: written from this one, a notice handled before the write closes the
// file would fail that event (its deletion meets the open file), as the machine's load decides.
void PartChangeDuringDialog(DialogHandle& dialog) {
    const std::wstring folder = L"C:\\Missing\\Parts\\P100";
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    CopyFileW(L"C:\\Parts\\P100\\P100.pwi", (folder + L"\\P100.pwi").c_str(), FALSE);
    const LONG before = brevon::testing::StandInWatcherEventsFired();
    if (!OnDialogThread(dialog, [] {
            armsim::WritePartChange(kBvnPath, PartChangeLine("P100"), armsim::WriteMethod::Plain);
        })) {
        return;  // the run shows it: nothing is opened
    }
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < end &&
           (brevon::testing::StandInWatcherEventsFired() <= before || FileExists(kBvnPath))) {
        Sleep(5);
    }
    Sleep(250);  // the echo of the deletion
}

const Scenario kScenarios[] = {
    {"ConnectWithThePartsFolder", NoChange, Nothing, ConnectOnly, true},
    {"ConnectDeletesAStaleFile",
     [] { ASSERT_NO_FATAL_FAILURE(WriteWholeFile(kBvnPath, PartChangeLine("P100"))); }, Nothing,
     ConnectOnly, true, true},
    {"ConnectDialogOK", WithoutPartsFolder, Nothing,
     [](Case& c) { c.ConnectWithUser(L"C:\\Parts", DialogDriver::Button::OK); }, true},
    {"ConnectDialogCancel", WithoutPartsFolder, Nothing,
     [](Case& c) { c.ConnectWithUser(L"C:\\Parts", DialogDriver::Button::Cancel); }, true},
    {"DialogWithPartChange", WithoutPartsFolder, Nothing,
     [](Case& c) {
         c.ConnectWithUser(L"C:\\Parts", DialogDriver::Button::OK, PartChangeDuringDialog);
     },
     true},
    {"DialogFolderChosenInTheLists", WithoutPartsFolder, Nothing,
     [](Case& c) {
         c.ConnectWithUser(std::nullopt, DialogDriver::Button::OK, [&c](DialogHandle& dialog) {
             if (!dialog.ChooseInTheLists(L"C:", {L"Parts"})) {
                 c.run.problems += "the folder could not be chosen in the lists; ";
             }
         });
         // The part change shows which folder the dialog left in force; a connect that
         // failed watches nothing.
         if (SUCCEEDED(c.run.hostAnswers.back())) NameP100(c);
     },
     true},
    {"PartOpened", NoChange, ConnectFirst, NameP100},
    {"PartAlreadyActive", NoChange,
     [](Case& c) {
         ConnectFirst(c);
         c.world.SetActiveDocument(L"P100.pwi");
     },
     NameP100},
    {"AnotherActiveWarnsThenOpens", NoChange,
     [](Case& c) {
         ConnectFirst(c);
         c.world.SetActiveDocument(L"Other.pwi");
     },
     NameP100},
    {"Move", NoChange, ConnectFirst,
     [](Case& c) { EXPECT_TRUE(c.world.NamePart(PartChangeLine("move"))); }},
    {"MissingDocumentBox", NoChange, ConnectFirst,
     [](Case& c) { EXPECT_TRUE(c.world.NamePart(PartChangeLine("P404"))); }},
    {"PartialWriteCompletedLater", NoChange, ConnectFirst,
     [](Case& c) {
         EXPECT_TRUE(c.world.NamePart("PART:P100"));
         const LONG before = c.world.EventsFired();
         ASSERT_NO_FATAL_FAILURE(AppendToFile(kBvnPath, "\r\n"));
         EXPECT_TRUE(c.world.SettleAfter(before));
     }},
    {"EmptyFile", NoChange, ConnectFirst, [](Case& c) { EXPECT_TRUE(c.world.NamePart("")); }},
    {"Disconnect", NoChange, ConnectFirst, [](Case& c) { c.Disconnect(); }},
};

enum class Group { Host, Watchers };

StandInCalls CallsOf(Group group) {
    return group == Group::Host ? StandInCallsOfHost : StandInCallsOfWatchers;
}
const char* NameOf(Group group) {
    return group == Group::Host ? "host" : "watchers";
}
void PrintTo(Group group, std::ostream* out) {
    *out << NameOf(group);
}

// The failed answers but `left out`, a repeat of the one before counted once: how many
// notices the platform gives of one write (a file written in two goes gives two or three) is
// up to it and to how busy the machine is, not to the add-in.
std::vector<HRESULT> Failures(const std::vector<HRESULT>& answers, HRESULT leftOut = S_OK) {
    std::vector<HRESULT> failures;
    for (const HRESULT answer : answers) {
        if (FAILED(answer) && answer != leftOut &&
            (failures.empty() || failures.back() != answer)) {
            failures.push_back(answer);
        }
    }
    return failures;
}

template <typename T>
bool IsPrefix(const std::vector<T>& part, const std::vector<T>& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// What a connect holds when it fails at the given call, by the steps it got through: nothing
// before the application is taken, the application from then on, and the watcher with its
// subscription once it is made (it stays when starting it fails).
struct HeldAfterFailedConnect {
    LONG application;
    LONG sinks;
};
bool HeldAfterFailing(const std::wstring& call, HeldAfterFailedConnect& held) {
    const auto starts = [&](const wchar_t* prefix) { return call.starts_with(prefix); };
    if (starts(L"AddInManager.SetLauncherBitmap") || starts(L"AddInManager.GetApplication") ||
        starts(L"AddInManager.QueryInterface") || starts(L"Application.")) {
        held = {0, 0};
    } else if (starts(L"AddInManager.AddLauncher") || starts(L"ClassFactory.") ||
               starts(L"FileWatcher.QueryInterface") ||
               starts(L"FileWatcher.FindConnectionPoint") || starts(L"ConnectionPoint.")) {
        held = {1, 0};
    } else if (starts(L"FileWatcher.GetIDsOfNames") || starts(L"FileWatcher.Invoke") ||
               starts(L"FileWatcher.Watch")) {
        held = {1, 1};
    } else {
        return false;
    }
    return true;
}

class FaultSweep : public ::testing::TestWithParam<std::tuple<Scenario, Group>> {
  protected:
    // Runs the scenario at k; a run that leaves something is made again (up to three times),
    // and only what the last leaves counts: a cache the platform fills once does not fill
    // again, a leak leaves as much again. Every run is checked against the reference.
    Outcome RunJudged(const Scenario& scenario, Group group, LONG k, const Outcome* reference,
                      ResultRow& row) {
        Outcome run = RunOnce(scenario, group, k);
        if (reference) Check(scenario, k, run, *reference, row);
        // On a busy machine the platform may also let go of something a moment late.
        for (int again = 0; again < 3 && !NothingLeft(run.left); ++again) {
            ++row.repeated;
            const std::string before = run.left.Describe();
            run = RunOnce(scenario, group, k);
            SCOPED_TRACE("k = " + std::to_string(k) + " again, as it left " + before);
            if (reference) Check(scenario, k, run, *reference, row);
        }
        EXPECT_TRUE(NothingLeft(run.left))
            << "k = " << k << " left after disconnect: " << run.left.Describe();
        row.handlesLeft = std::max(row.handlesLeft, std::abs(run.left.kernelHandles));
        row.gdiLeft = std::max(row.gdiLeft, std::abs(run.left.gdiObjects));
        row.windowsLeft = std::max(row.windowsLeft, std::abs(run.left.windows));
        row.menusLeft = std::max(row.menusLeft, std::abs(run.left.menus));
        return run;
    }

    Outcome RunOnce(const Scenario& scenario, Group group, LONG k) {
        Outcome run;
        const WatchdogScope watchdog(
            60s, std::string(scenario.name) + " " + NameOf(group) + " k = " + std::to_string(k));
        PrepareMachine();
        scenario.machine();
        World world;
        if (!world.Ready()) {
            ADD_FAILURE() << "the world cannot be made";
            return run;
        }
        const ProcessFootprint before = ProcessFootprint::Now();
        Case c{world, run};
        scenario.before(c);
        Station::Get().Clear();

        const StandInCalls calls = CallsOf(group);
        EXPECT_HR(S_OK, world.Host().FailCall(calls, k, kInjected));
        scenario.armed(c);
        world.Settle();
        EXPECT_HR(S_OK, world.Host().get_CallsCounted(calls, &run.counted));
        LONG failedStatus = S_OK;
        EXPECT_HR(S_OK, world.Host().get_FailedCallStatus(calls, &failedStatus));
        run.failedStatus = failedStatus;
        win32::Bstr failedCall;
        EXPECT_HR(S_OK, world.Host().get_FailedCall(calls, failedCall.Put()));
        run.failedCall = win32::TextOfBstr(failedCall.Get());
        // Counting goes on, failing nothing, until the next run arms it again.
        EXPECT_HR(S_OK, world.Host().FailCall(calls, 0, kInjected));

        run.actions = Station::Get().Actions();
        run.eventAnswers = Station::Get().EventAnswers();
        run.fileThere = FileExists(kBvnPath);
        run.heldAfterArmed = world.Held();
        // Whatever became of the armed steps, the host disconnects in the end.
        c.Disconnect();
        run.heldAfterDisconnect = world.Held();
        run.left = LeftSince(before);
        return run;
    }

    // Checks one run against the run without a fault; what it finds goes into the row.
    void Check(const Scenario& scenario, LONG k, const Outcome& run, const Outcome& reference,
               ResultRow& row) {
        SCOPED_TRACE("k = " + std::to_string(k) + ", the failed call " +
                     ::testing::PrintToString(run.failedCall));
        EXPECT_EQ(run.problems, "");
        EXPECT_EQ(Describe(run.heldAfterDisconnect), Describe(HeldOnHost{}))
            << "references left after disconnect";
        row.referencesLeft = std::max(row.referencesLeft, run.heldAfterDisconnect.Total());

        if (run.failedCall.empty()) {
            // Past the end of the scenario: it ran through as without a fault.
            EXPECT_LT(run.counted, k);
            EXPECT_EQ(run.hostAnswers, reference.hostAnswers);
            EXPECT_EQ(Failures(run.eventAnswers), Failures(reference.eventAnswers));
            EXPECT_EQ(run.actions, reference.actions);
            EXPECT_EQ(run.fileThere, reference.fileThere);
            return;
        }
        EXPECT_HR(kInjected, run.failedStatus);

        const auto injected = [](HRESULT answer) { return answer == kInjected; };
        const auto handedBack =
            std::count_if(run.hostAnswers.begin(), run.hostAnswers.end(), injected) +
            std::count_if(run.eventAnswers.begin(), run.eventAnswers.end(), injected);
        if (handedBack == 0) {
            // Survived: everything as without the fault, for a call that may fail so.
            EXPECT_NE(std::find(std::begin(kSurvivable), std::end(kSurvivable), run.failedCall),
                      std::end(kSurvivable))
                << "a failure the add-in swallowed";
            EXPECT_EQ(run.hostAnswers, reference.hostAnswers);
            EXPECT_EQ(Failures(run.eventAnswers), Failures(reference.eventAnswers));
            EXPECT_EQ(run.actions, reference.actions);
            EXPECT_EQ(run.fileThere, reference.fileThere);
            const std::string name(run.failedCall.begin(), run.failedCall.end());
            if (row.survived.find(name) == std::string::npos) {
                row.survived += (row.survived.empty() ? "" : ", ") + name;
            }
            return;
        }
        // Handed back once, to whoever made the call that failed; nothing else failed that
        // did not fail without the fault.
        EXPECT_EQ(handedBack, 1) << "the failure came back more than once";
        for (const HRESULT answer : run.hostAnswers) {
            if (answer != kInjected) {
                EXPECT_HR(S_OK, answer);
            }
        }
        EXPECT_TRUE(
            IsPrefix(Failures(run.eventAnswers, kInjected), Failures(reference.eventAnswers)))
            << "an event failed that does not fail without the fault: "
            << ::testing::PrintToString(run.eventAnswers) << " against "
            << ::testing::PrintToString(reference.eventAnswers);
        // It stopped at the failing call: what came before stays done, nothing is undone,
        // nothing more is done.
        EXPECT_TRUE(IsPrefix(run.actions, reference.actions))
            << ::testing::PrintToString(run.actions) << "\nis no beginning of\n"
            << ::testing::PrintToString(reference.actions);

        const bool connectFailed = !run.hostAnswers.empty() && run.hostAnswers[0] == kInjected;
        if (scenario.connectArmed && connectFailed) {
            HeldAfterFailedConnect held{};
            if (HeldAfterFailing(run.failedCall, held)) {
                EXPECT_EQ(run.heldAfterArmed.application, held.application);
                EXPECT_EQ(run.heldAfterArmed.sinks, held.sinks);
            } else {
                ADD_FAILURE() << "no row for what a connect failing there holds";
            }
            EXPECT_EQ(run.heldAfterArmed.manager, 0) << "the manager is kept past OnConnect";
        } else {
            // An event failed: its temporaries are gone, the connection stays.
            EXPECT_EQ(run.heldAfterArmed.documents, 0);
            EXPECT_EQ(run.heldAfterArmed.document, 0);
        }
        // The host's and the watcher's calls all come after the part-change file was read and
        // deleted, so a failure in them never keeps it; a stale one stays when connect fails
        // before it reaches it.
        EXPECT_EQ(run.fileThere, scenario.staleFile ? connectFailed : reference.fileThere);
    }
};

TEST_P(FaultSweep, HandsBackEveryFailureAndLeavesNothing) {
    const auto& [scenario, group] = GetParam();
    ResultRow row;
    row.scenario = scenario.name;
    row.group = NameOf(group);
    const long crashesBefore = Crashes();

    // Once to warm up what the platform keeps for good (the scripting runtime, type
    // libraries, fonts), then the run without a fault that every other is held to.
    RunOnce(scenario, group, 0);
    const Outcome reference = RunJudged(scenario, group, 0, nullptr, row);
    ASSERT_TRUE(reference.failedCall.empty());
    EXPECT_EQ(reference.problems, "");
    EXPECT_EQ(Describe(reference.heldAfterDisconnect), Describe(HeldOnHost{}));
    for (const HRESULT answer : reference.hostAnswers) EXPECT_HR(S_OK, answer);
    row.cases = 1;

    for (LONG k = 1; k <= kMostCalls; ++k) {
        const Outcome run = RunJudged(scenario, group, k, &reference, row);
        ++row.cases;
        if (!run.failedCall.empty()) ++row.faultsMet;
        if (run.counted < k) break;
        ASSERT_LT(k, kMostCalls) << "the scenario never ran through";
    }
    row.crashes = Crashes() - crashesBefore;
    EXPECT_EQ(row.crashes, 0);
    AddResult(row);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, FaultSweep,
                         ::testing::Combine(::testing::ValuesIn(kScenarios),
                                            ::testing::Values(Group::Host, Group::Watchers)),
                         [](const ::testing::TestParamInfo<std::tuple<Scenario, Group>>& param) {
                             return std::string(std::get<0>(param.param).name) +
                                    (std::get<1>(param.param) == Group::Host ? "_Host"
                                                                             : "_Watchers");
                         });

}  // namespace
}  // namespace brevon::faults

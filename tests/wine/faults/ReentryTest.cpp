// Calls that arrive while a box or the dialog is open: the modal loop keeps serving the
// thread's messages, so the watcher's next event, and a disconnect, can run inside it, up to
// three deep. A thread timer on the test's thread plays the arm software and the user from
// inside those loops. Whatever the order, nothing may crash, every failure must come back as a
// status, nothing may reach the host after the disconnect, and every reference must go.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/wine/faults/BoxTexts.h"
#include "tests/wine/faults/CheckedRun.h"
#include "tests/wine/faults/Station.h"
#include "tests/wine/integration/Machine.h"
#include "tests/wine/support/BoxReader.h"
#include "tests/wine/support/DialogDriver.h"
#include "tests/wine/support/MessagePump.h"
#include "tests/wine/support/StatusAssertions.h"
#include "tools/armsim/PartChangeWriter.h"

namespace brevon::faults {
namespace {

using namespace std::chrono_literals;
using namespace integration;
using testing::FindPartsDialog;
using testing::Sighting;

constexpr HRESULT kObjectNotSet = static_cast<HRESULT>(0x800A005B);
constexpr UINT kTickMilliseconds = 20;
constexpr auto kScriptLimit = 30s;

// Steps run one after another from a thread timer on the test's thread, so that each runs
// inside whatever modal loop (a box, the dialog) the thread is in at that tick. A step that
// answers false is asked again at the next tick.
class TimerScript {
  public:
    using Step = std::function<bool()>;

    explicit TimerScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, kTickMilliseconds, Tick);
    }
    TimerScript(const TimerScript&) = delete;
    TimerScript& operator=(const TimerScript&) = delete;
    ~TimerScript() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }

    bool Finished() const { return next_ == steps_.size(); }
    std::size_t NextStep() const { return next_; }

  private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        TimerScript* script = current_;
        if (!script || script->running_ || script->Finished()) return;
        script->running_ = true;
        if (script->steps_[script->next_]()) ++script->next_;
        script->running_ = false;
    }

    static inline TimerScript* current_ = nullptr;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool running_ = false;
    UINT_PTR timer_ = 0;
};

// What the script saw and did.
struct Record {
    std::vector<std::wstring> boxTexts;  // as answered, innermost first
    HRESULT disconnected = E_PENDING;
    std::size_t journalAtDisconnect = 0;
};

class Steps {
  public:
    Steps(World& world, Record& record) : world_(world), record_(record) {}

    TimerScript::Step Write(const char* part) const {
        return [part] {
            armsim::WritePartChange(kBvnPath, PartChangeLine(part), armsim::WriteMethod::Plain);
            return true;
        };
    }
    // Exactly `count` boxes are open.
    TimerScript::Step BoxesOpen(std::size_t count) const {
        return [count] { return testing::VisibleWindows(true).size() == count; };
    }
    // Answers the topmost box, the innermost one.
    TimerScript::Step AnswerBox() const {
        return [this] {
            const std::vector<HWND> boxes = testing::VisibleWindows(true);
            if (boxes.empty()) return false;
            record_.boxTexts.push_back(testing::ReadBox(boxes.front()).text);
            PostMessageW(boxes.front(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(boxes.front(), IDOK)));
            return true;
        };
    }
    TimerScript::Step Disconnect() const {
        return [this] {
            record_.journalAtDisconnect = Station::Get().Journal().Size();
            record_.disconnected = world_.Disconnect();
            return true;
        };
    }
    TimerScript::Step DialogOpen() const {
        return [] {
            const HWND dialog = FindPartsDialog();
            return dialog && IsWindowVisible(dialog);
        };
    }
    TimerScript::Step CancelDialog() const { return PressInDialog(L"Cancel"); }
    // Types the folder over the text box's text and presses OK.
    TimerScript::Step ChooseInDialog(const wchar_t* folder) const {
        return [folder, ok = PressInDialog(L"OK")] {
            const HWND textBox = FindWindowExW(FindPartsDialog(), nullptr, L"Edit", nullptr);
            if (!textBox) return false;
            SendMessageW(textBox, EM_SETSEL, 0, -1);
            for (const wchar_t* key = folder; *key; ++key) SendMessageW(textBox, WM_CHAR, *key, 1);
            return ok();
        };
    }
    // The host has logged a call with this line.
    TimerScript::Step HostLogged(const wchar_t* line) const {
        return [line] {
            for (const Sighting& entry : Station::Get().Journal().Entries()) {
                if (entry.kind == Sighting::Kind::Call && entry.text == line) return true;
            }
            return false;
        };
    }

  private:
    static TimerScript::Step PressInDialog(const wchar_t* caption) {
        return [caption] {
            const HWND button = FindWindowExW(FindPartsDialog(), nullptr, L"Button", caption);
            if (!button) return false;
            PostMessageW(button, BM_CLICK, 0, 0);
            return true;
        };
    }

    World& world_;
    Record& record_;
};

struct ReentryCase {
    const char* name;
    bool partsFolderMissing;
    const wchar_t* activeDocument;  // nullptr: none
    // The script; it runs while the add-in connects when `duringConnect`, after it otherwise.
    std::function<std::vector<TimerScript::Step>(const Steps&)> script;
    bool duringConnect;
    bool disconnects;                    // the script disconnects
    std::vector<std::wstring> calls;     // what the host logs after connect, in order
    std::vector<std::wstring> boxTexts;  // as the script answered them
    long cutShort;                       // runs that the disconnect ends with a failure
    // The folder the dialog chose is in force at once: P100, named next, opens from it.
    bool opensNextFromTheChoice = false;
};

void PrintTo(const ReentryCase& c, std::ostream* out) {
    *out << c.name;
}

std::wstring Missing(const std::wstring& folder, const std::wstring& part) {
    return L"Cannot Find The Folder " + folder + L"\\" + part + L"\\" + part + L".pwi";
}
// What a part change does up to the alignment warning, and from it on once it is answered.
std::vector<std::wstring> Warned() {
    return {L"ActiveDocument", L"ActiveDocument", L"Name"};
}
std::vector<std::wstring> Opened() {
    return {L"Documents", L"Open(\"C:\\Parts\\P100\\P100.pwi\", missing, missing, missing)",
            L"RunCommand(35010)", L"RunCommand(35005)"};
}
std::vector<std::wstring> Joined(std::initializer_list<std::vector<std::wstring>> parts) {
    std::vector<std::wstring> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
const std::wstring kWarning = kWarningText;
const std::wstring kMissingFolder = kMissingFolderText;
const std::wstring kParts = L"C:\\Parts";
const std::wstring kMissingParts = L"C:\\Missing\\Parts";

const ReentryCase kCases[] = {
    {"ThreeBoxesDeepThenDisconnect",
     false,
     nullptr,
     [](const Steps& s) {
         return std::vector<TimerScript::Step>{
             s.Write("P404"), s.BoxesOpen(1), s.Write("P405"), s.BoxesOpen(2), s.Write("P406"),
             s.BoxesOpen(3),  s.Disconnect(), s.AnswerBox(),   s.BoxesOpen(2), s.AnswerBox(),
             s.BoxesOpen(1),  s.AnswerBox(),  s.BoxesOpen(0)};
     },
     false,
     true,
     {L"ActiveDocument", L"ActiveDocument", L"ActiveDocument"},
     {Missing(kParts, L"P406"), Missing(kParts, L"P405"), Missing(kParts, L"P404")},
     3},
    {"PartOpensWhileABoxIsOpen",
     false,
     nullptr,
     [](const Steps& s) {
         return std::vector<TimerScript::Step>{s.Write("P404"), s.BoxesOpen(1),
                                               s.Write("P100"), s.HostLogged(L"RunCommand(35005)"),
                                               s.AnswerBox(),   s.BoxesOpen(0)};
     },
     false,
     false,
     {L"ActiveDocument", L"ActiveDocument", L"Documents",
      L"Open(\"C:\\Parts\\P100\\P100.pwi\", missing, missing, missing)", L"RunCommand(35010)",
      L"RunCommand(35005)"},
     {Missing(kParts, L"P404")},
     0},
    {"WarningsTwoDeepThenDisconnect",
     false,
     L"Other.pwi",
     [](const Steps& s) {
         return std::vector<TimerScript::Step>{s.Write("P100"), s.BoxesOpen(1), s.Write("P100"),
                                               s.BoxesOpen(2),  s.Disconnect(), s.AnswerBox(),
                                               s.BoxesOpen(1),  s.AnswerBox(),  s.BoxesOpen(0)};
     },
     false,
     true,
     // Neither run opens anything once the disconnect has come.
     {L"ActiveDocument", L"ActiveDocument", L"Name", L"ActiveDocument", L"ActiveDocument", L"Name"},
     {kWarning, kWarning},
     2},
    {"EventsInsideConnectsBoxThenDisconnect",
     true,
     nullptr,
     [](const Steps& s) {
         return std::vector<TimerScript::Step>{
             s.BoxesOpen(1), s.Write("P404"), s.BoxesOpen(2), s.Write("P405"), s.BoxesOpen(3),
             s.Disconnect(), s.AnswerBox(),   s.BoxesOpen(2), s.AnswerBox(),   s.BoxesOpen(1),
             s.AnswerBox(),  s.BoxesOpen(0),  s.DialogOpen(), s.CancelDialog()};
     },
     true,
     true,
     {L"ActiveDocument", L"ActiveDocument"},
     {Missing(kMissingParts, L"P405"), Missing(kMissingParts, L"P404"), kMissingFolder},
     2},
    {"EventsInsideTheDialogThenDisconnect",
     true,
     nullptr,
     [](const Steps& s) {
         return std::vector<TimerScript::Step>{
             s.BoxesOpen(1),  s.AnswerBox(),  s.DialogOpen(),  s.Write("P404"), s.BoxesOpen(1),
             s.Write("P405"), s.BoxesOpen(2), s.Disconnect(),  s.AnswerBox(),   s.BoxesOpen(1),
             s.AnswerBox(),   s.BoxesOpen(0), s.CancelDialog()};
     },
     true,
     true,
     {L"ActiveDocument", L"ActiveDocument"},
     {kMissingFolder, Missing(kMissingParts, L"P405"), Missing(kMissingParts, L"P404")},
     2},
    {"MissingDocumentBoxesThreeDeep",
     false,
     nullptr,
     [](const Steps& s) {
         return std::vector<TimerScript::Step>{s.Write("P401"), s.BoxesOpen(1),  s.Write("P402"),
                                               s.BoxesOpen(2),  s.Write("P403"), s.BoxesOpen(3),
                                               s.AnswerBox(),   s.BoxesOpen(2),  s.AnswerBox(),
                                               s.BoxesOpen(1),  s.AnswerBox(),   s.BoxesOpen(0)};
     },
     false,
     false,
     {L"ActiveDocument", L"ActiveDocument", L"ActiveDocument"},
     {Missing(kParts, L"P403"), Missing(kParts, L"P402"), Missing(kParts, L"P401")},
     0},
    // The innermost opens the part; the outer two, past their warning, open it again.
    {"WarningsThreeDeepThenEachOpens",
     false,
     L"Other.pwi",
     [](const Steps& s) {
         return std::vector<TimerScript::Step>{s.Write("P100"), s.BoxesOpen(1),  s.Write("P100"),
                                               s.BoxesOpen(2),  s.Write("P100"), s.BoxesOpen(3),
                                               s.AnswerBox(),   s.BoxesOpen(2),  s.AnswerBox(),
                                               s.BoxesOpen(1),  s.AnswerBox(),   s.BoxesOpen(0)};
     },
     false,
     false,
     Joined({Warned(), Warned(), Warned(), Opened(), Opened(), Opened()}),
     {kWarning, kWarning, kWarning},
     0},
    {"DisconnectInTheMissingDocumentBox",
     false,
     nullptr,
     [](const Steps& s) {
         return std::vector<TimerScript::Step>{s.Write("P401"), s.BoxesOpen(1), s.Disconnect(),
                                               s.AnswerBox(), s.BoxesOpen(0)};
     },
     false,
     true,
     {L"ActiveDocument"},
     {Missing(kParts, L"P401")},
     1},
    {"DisconnectInTheAlignmentWarning",
     false,
     L"Other.pwi",
     [](const Steps& s) {
         return std::vector<TimerScript::Step>{s.Write("P100"), s.BoxesOpen(1), s.Disconnect(),
                                               s.AnswerBox(), s.BoxesOpen(0)};
     },
     false,
     true,
     Warned(),
     {kWarning},
     1},
    {"DisconnectInTheSecondNestedBox",
     false,
     nullptr,
     [](const Steps& s) {
         return std::vector<TimerScript::Step>{s.Write("P401"), s.BoxesOpen(1), s.Write("P402"),
                                               s.BoxesOpen(2),  s.Disconnect(), s.AnswerBox(),
                                               s.BoxesOpen(1),  s.AnswerBox(),  s.BoxesOpen(0)};
     },
     false,
     true,
     {L"ActiveDocument", L"ActiveDocument"},
     {Missing(kParts, L"P402"), Missing(kParts, L"P401")},
     2},
    {"DisconnectInTheThirdNestedWarning",
     false,
     L"Other.pwi",
     [](const Steps& s) {
         return std::vector<TimerScript::Step>{
             s.Write("P100"), s.BoxesOpen(1), s.Write("P100"), s.BoxesOpen(2), s.Write("P100"),
             s.BoxesOpen(3),  s.Disconnect(), s.AnswerBox(),   s.BoxesOpen(2), s.AnswerBox(),
             s.BoxesOpen(1),  s.AnswerBox(),  s.BoxesOpen(0)};
     },
     false,
     true,
     Joined({Warned(), Warned(), Warned()}),
     {kWarning, kWarning, kWarning},
     3},
    // The part change uses the parts directory in force while the dialog is open, and the
    // folder chosen there serves from then on.
    {"PartChangeInsideTheDialogUsesTheFolderNotYetChosen",
     true,
     nullptr,
     [](const Steps& s) {
         return std::vector<TimerScript::Step>{
             s.BoxesOpen(1), s.AnswerBox(), s.DialogOpen(), s.Write("P100"),
             s.BoxesOpen(1), s.AnswerBox(), s.BoxesOpen(0), s.ChooseInDialog(L"C:\\Parts")};
     },
     true,
     false,
     {L"ActiveDocument"},
     {kMissingFolder, Missing(kMissingParts, L"P100")},
     0,
     true},
    {"DisconnectInABoxInsideTheDialogThenOK",
     true,
     nullptr,
     [](const Steps& s) {
         return std::vector<TimerScript::Step>{
             s.BoxesOpen(1),  s.AnswerBox(),  s.DialogOpen(),
             s.Write("P404"), s.BoxesOpen(1), s.Disconnect(),
             s.AnswerBox(),   s.BoxesOpen(0), s.ChooseInDialog(L"C:\\Parts")};
     },
     true,
     true,
     {L"ActiveDocument"},
     {kMissingFolder, Missing(kMissingParts, L"P404")},
     1},
    {"DisconnectInsideTheDialogThenOK",
     true,
     nullptr,
     [](const Steps& s) {
         return std::vector<TimerScript::Step>{s.BoxesOpen(1), s.AnswerBox(), s.DialogOpen(),
                                               s.Disconnect(), s.ChooseInDialog(L"C:\\Parts")};
     },
     true,
     true,
     {},
     {kMissingFolder},
     0},
    {"DisconnectInsideTheDialog",
     true,
     nullptr,
     [](const Steps& s) {
         return std::vector<TimerScript::Step>{s.BoxesOpen(1), s.AnswerBox(), s.DialogOpen(),
                                               s.Disconnect(), s.CancelDialog()};
     },
     true,
     true,
     {},
     {kMissingFolder},
     0},
};

// The script answers the boxes itself, to keep several open at once.
class AnswerNoBoxes final : public ::testing::Environment {
  public:
    void SetUp() override { Station::Get().StopAnsweringBoxes(); }
};
[[maybe_unused]] const auto* const kAnswerNoBoxes =
    ::testing::AddGlobalTestEnvironment(new AnswerNoBoxes);

class Reentry : public ::testing::TestWithParam<ReentryCase> {};

TEST_P(Reentry, NestedCallsEndCleanly) {
    const ReentryCase& c = GetParam();
    const auto machine = [&c] {
        if (c.partsFolderMissing) {
            ASSERT_NO_FATAL_FAILURE(SetPartDirectorySetting(L"C:\\Missing\\Parts"));
        }
    };
    RunChecked(c.name, "re-entry", machine, [&c](World& world) {
        Record record;
        const Steps steps(world, record);
        HRESULT connected = E_PENDING;
        std::size_t afterConnect = 0;
        if (c.duringConnect) {
            const TimerScript script(c.script(steps));
            connected = world.Connect();
            EXPECT_TRUE(testing::PumpUntil([&] { return script.Finished(); }, kScriptLimit))
                << "the script stopped at step " << script.NextStep();
        } else {
            connected = world.Connect();
            world.Settle();
            if (c.activeDocument) world.SetActiveDocument(c.activeDocument);
            afterConnect = Station::Get().Journal().Size();
            const TimerScript script(c.script(steps));
            EXPECT_TRUE(testing::PumpUntil([&] { return script.Finished(); }, kScriptLimit))
                << "the script stopped at step " << script.NextStep();
        }
        world.Settle();

        // A disconnect in the middle of connect leaves connect nothing to finish with: it
        // fails, with a status.
        if (c.duringConnect && c.disconnects) {
            EXPECT_TRUE(FAILED(connected)) << testing::HexStatus(connected);
        } else {
            EXPECT_HR(S_OK, connected);
        }
        if (c.disconnects) {
            EXPECT_HR(S_OK, record.disconnected);
        }
        EXPECT_EQ(record.boxTexts, c.boxTexts);

        for (const std::wstring& text : record.boxTexts) {
            EXPECT_TRUE(IsFixedBoxText(text)) << ::testing::PrintToString(text);
        }
        // Runs cut short by the disconnect fail with a status; the others succeed.
        long cutShort = 0;
        for (const HRESULT answer : Station::Get().EventAnswers()) {
            if (answer == kObjectNotSet) {
                ++cutShort;
            } else {
                EXPECT_HR(S_OK, answer);
            }
        }
        EXPECT_EQ(cutShort, c.cutShort);
        std::vector<std::wstring> calls;
        const std::vector<Sighting> entries = Station::Get().Journal().Entries();
        for (std::size_t i = afterConnect; i < entries.size(); ++i) {
            if (entries[i].kind != Sighting::Kind::Call) continue;
            // The connect's own calls, when the script ran inside it, come first.
            if (c.duringConnect && calls.empty() && entries[i].text != L"ActiveDocument") continue;
            calls.push_back(entries[i].text);
            if (c.disconnects && i >= record.journalAtDisconnect) {
                ADD_FAILURE() << "the host was called after the disconnect: "
                              << ::testing::PrintToString(entries[i].text);
            }
        }
        EXPECT_EQ(calls, c.calls);
        if (c.disconnects) {
            EXPECT_EQ(Describe(world.Held()), Describe(HeldOnHost{}))
                << "held once the nested runs have ended";
        }

        if (c.opensNextFromTheChoice) {
            Station::Get().Clear();
            EXPECT_TRUE(world.NamePart(PartChangeLine("P100")));
            EXPECT_EQ(Station::Get().Actions(), Joined({{L"ActiveDocument"}, Opened()}))
                << "the folder chosen";
        }

        // The object is whole afterwards: it connects again and opens the next part.
        ASSERT_NO_FATAL_FAILURE(SetPartDirectorySetting(kPartsFolder));
        world.SetActiveDocument(L"");
        EXPECT_HR(S_OK, world.Connect());
        world.Settle();
        Station::Get().Clear();
        EXPECT_TRUE(world.NamePart(PartChangeLine("P100")));
        EXPECT_EQ(Station::Get().Actions(), Joined({{L"ActiveDocument"}, Opened()}));
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, Reentry, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReentryCase>& param) {
                             return param.param.name;
                         });

}  // namespace
}  // namespace brevon::faults

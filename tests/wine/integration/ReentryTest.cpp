// Events and a disconnect that reach the real DLL while one of its boxes or its dialog is open:
// the modal loop of a box or of the dialog runs on the host's thread and delivers whatever is
// queued there, so the add-in is entered again from inside its own call, up to three deep.
// The work is queued at the moment the box or the dialog is made, before it shows and so
// before anyone can answer it: its own modal loop is what delivers it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "AddInFixture.h"
#include "DialogAnswerer.h"
#include "Machine.h"
#include "tests/wine/support/StatusAssertions.h"
#include "tests/wine/support/WatcherEvents.h"

namespace brevon::integration {
namespace {

using namespace std::chrono_literals;

constexpr UINT kDisconnectMessage = WM_APP + 1;
constexpr wchar_t kDialogCaption[] = L"Brevon Parts Directory";

std::vector<std::wstring> Opened(const std::wstring& path) {
    return {L"Documents", L"Open(\"" + path + L"\", missing, missing, missing)",
            L"RunCommand(35010)", L"RunCommand(35005)"};
}

std::wstring MissingBox(const std::wstring& path) {
    return L"box \"Error\" exclamation \"Cannot Find The Folder " + path + L"\"";
}

const std::wstring kWarningBox =
    L"box \"WARNING!\" exclamation \"WARNING!\r\nANY PREVIOUSLY MADE ALIGNMENTS ARE INVALID!\"";

class ReentryTest : public AddInFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(AddInFixture::SetUp());
        current_ = this;
        hook_ = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
        ASSERT_NE(hook_, nullptr);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Receive;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"BrevonReentryTest";
        RegisterClassW(&windowClass);
        receiver_ = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                    nullptr, windowClass.hInstance, nullptr);
        ASSERT_NE(receiver_, nullptr);
    }
    void TearDown() override {
        if (hook_) UnhookWindowsHookEx(hook_);
        if (receiver_) DestroyWindow(receiver_);
        current_ = nullptr;
        AddInFixture::TearDown();
    }

    // Writes the next part change while a box or the dialog is being made, and returns once
    // the watcher has queued its event: the modal loop about to start delivers it first.
    void NameNextPart(const std::string& part) {
        WriteWholeFile(kBvnPath, PartChangeLine(part));
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!(HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE) &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(5ms);
        }
    }
    // Queues the host's disconnect for the modal loop about to start.
    void DisconnectNext() { PostMessageW(receiver_, kDisconnectMessage, 0, 0); }

    void ExpectNothingHeld() {
        EXPECT_EQ(References(StandInObjectAddInManager), 2) << "only the test's own two";
        EXPECT_EQ(References(StandInObjectApplication), 0);
        EXPECT_EQ(References(StandInObjectDocuments), 0);
        EXPECT_EQ(References(StandInObjectDocument), 0);
        EXPECT_EQ(References(StandInObjectFileWatcher), 0);
        EXPECT_EQ(References(StandInObjectWatcherSink), 0);
    }
    void ExpectEveryEventAnsweredWithAStatus() {
        const std::vector<std::wstring> events = Events();
        EXPECT_FALSE(events.empty());
        for (const std::wstring& event : events) {
            EXPECT_NE(event.find(L") -> 0x"), std::wstring::npos)
                << ::testing::PrintToString(event);
        }
    }

    // Called as the n-th box (counting from 1) or the dialog is made.
    std::function<void(int)> onBox_;
    std::function<void()> onDialog_;
    HRESULT nestedDisconnect_ = E_PENDING;
    std::atomic<int> nestedDisconnects_ = 0;  // also read by a dialog answerer's thread

  private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_CREATEWND && current_) {
            const auto window = reinterpret_cast<HWND>(wParam);
            const CREATESTRUCTW& created = *reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
            const bool topLevel = !(created.style & WS_CHILD) && created.hwndParent != HWND_MESSAGE;
            wchar_t className[16] = {};
            GetClassNameW(window, className, 16);
            if (topLevel && std::wstring(className) == L"#32770") {
                const int made = ++current_->boxesMade_;
                if (current_->onBox_) current_->onBox_(made);
            } else if (topLevel && created.lpszName && !IS_INTRESOURCE(created.lpszName) &&
                       std::wstring(created.lpszName) == kDialogCaption) {
                if (current_->onDialog_) current_->onDialog_();
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static LRESULT CALLBACK Receive(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kDisconnectMessage && current_) {
            ++current_->nestedDisconnects_;
            current_->nestedDisconnect_ = current_->Disconnect();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    static inline ReentryTest* current_ = nullptr;
    HHOOK hook_ = nullptr;
    HWND receiver_ = nullptr;
    int boxesMade_ = 0;
};

// Part changes that come while the box of the one before is open, three deep.
struct NestedCase {
    const char* name;
    const wchar_t* activeDocument;   // nullptr: none
    std::vector<std::string> parts;  // the first named, the others while a box is open
    std::vector<std::wstring> actions;
};

void PrintTo(const NestedCase& c, std::ostream* out) {
    *out << c.name;
}

class ReentryNestedTest : public ReentryTest, public ::testing::WithParamInterface<NestedCase> {};

// The host's calls in their order, and the boxes, which the answerer records as it answers
// them: two nested boxes open at once may be answered either way round.
std::pair<std::vector<std::wstring>, std::vector<std::wstring>> CallsAndBoxes(
    const std::vector<std::wstring>& actions) {
    std::pair<std::vector<std::wstring>, std::vector<std::wstring>> split;
    for (const std::wstring& action : actions)
        (action.rfind(L"box ", 0) == 0 ? split.second : split.first).push_back(action);
    std::sort(split.second.begin(), split.second.end());
    return split;
}

TEST_P(ReentryNestedTest, EachEventIsAnsweredAndEveryBoxShown) {
    const NestedCase& c = GetParam();
    ASSERT_HR(S_OK, Connect());
    ASSERT_EQ(Actions().size(), 5u) << "a connect without boxes or dialog";
    ClearJournal();
    if (c.activeDocument) SetActiveDocument(c.activeDocument);
    onBox_ = [&](int made) {
        if (made < static_cast<int>(c.parts.size())) NameNextPart(c.parts[made]);
    };

    EXPECT_TRUE(NamePart(PartChangeLine(c.parts.front())));
    EXPECT_EQ(CallsAndBoxes(Actions()), CallsAndBoxes(c.actions));
    ExpectEventsAnswered(S_OK);
    EXPECT_FALSE(FileExists(kBvnPath));

    onBox_ = nullptr;
    EXPECT_HR(S_OK, Disconnect());
    ExpectNothingHeld();
}

const std::wstring kP100 = L"C:\\Parts\\P100\\P100.pwi";

std::vector<std::wstring> Joined(std::initializer_list<std::vector<std::wstring>> parts) {
    std::vector<std::wstring> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ReentryNestedTest,
    ::testing::Values(
        NestedCase{"MissingDocumentBoxes",
                   nullptr,
                   {"P401", "P402", "P403"},
                   {L"ActiveDocument", MissingBox(L"C:\\Parts\\P401\\P401.pwi"), L"ActiveDocument",
                    MissingBox(L"C:\\Parts\\P402\\P402.pwi"), L"ActiveDocument",
                    MissingBox(L"C:\\Parts\\P403\\P403.pwi")}},
        // The innermost opens the part; the outer two, still past their warning, open it again.
        NestedCase{"AlignmentWarnings",
                   L"Other.pwi",
                   {"P100", "P100", "P100"},
                   Joined({{L"ActiveDocument", L"ActiveDocument", L"Name", kWarningBox},
                           {L"ActiveDocument", L"ActiveDocument", L"Name", kWarningBox},
                           {L"ActiveDocument", L"ActiveDocument", L"Name", kWarningBox},
                           Opened(kP100),
                           Opened(kP100),
                           Opened(kP100)})}),
    [](const ::testing::TestParamInfo<NestedCase>& param) { return param.param.name; });

// The host disconnects while the n-th nested box is open: whatever the outer calls still do
// ends in a status, and everything the add-in held is released.
struct DisconnectCase {
    const char* name;
    const wchar_t* activeDocument;
    std::vector<std::string> parts;
    int disconnectAtBox;
};

void PrintTo(const DisconnectCase& c, std::ostream* out) {
    *out << c.name;
}

class ReentryDisconnectTest : public ReentryTest,
                              public ::testing::WithParamInterface<DisconnectCase> {};

TEST_P(ReentryDisconnectTest, ReleasesEverythingAndAnswersEveryEvent) {
    const DisconnectCase& c = GetParam();
    ASSERT_HR(S_OK, Connect());
    ASSERT_EQ(Actions().size(), 5u) << "a connect without boxes or dialog";
    ClearJournal();
    if (c.activeDocument) SetActiveDocument(c.activeDocument);
    onBox_ = [&](int made) {
        if (made == c.disconnectAtBox) {
            DisconnectNext();
        } else if (made < static_cast<int>(c.parts.size())) {
            NameNextPart(c.parts[made]);
        }
    };

    EXPECT_TRUE(NamePart(PartChangeLine(c.parts.front())));
    EXPECT_EQ(nestedDisconnects_, 1);
    EXPECT_HR(S_OK, nestedDisconnect_);
    ExpectEveryEventAnsweredWithAStatus();
    ExpectNothingHeld();
    EXPECT_EQ(BvnPath(), L"");
    for (const std::wstring& action : Actions()) {
        EXPECT_FALSE(action.starts_with(L"Open(")) << "a document opened after the disconnect";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ReentryDisconnectTest,
    ::testing::Values(DisconnectCase{"InTheMissingDocumentBox", nullptr, {"P401"}, 1},
                      DisconnectCase{"InTheAlignmentWarning", L"Other.pwi", {"P100"}, 1},
                      DisconnectCase{"InTheSecondNestedBox", nullptr, {"P401", "P402"}, 2},
                      DisconnectCase{
                          "InTheThirdNestedWarning", L"Other.pwi", {"P100", "P100", "P100"}, 3}),
    [](const ::testing::TestParamInfo<DisconnectCase>& param) { return param.param.name; });

// The parts folder is missing at connect, so connect shows its box and then the dialog.
class ReentryDialogTest : public ReentryTest {
  protected:
    // With `answerOnce`, the dialog is answered only once that holds.
    HRESULT ConnectAnsweringTheDialog(std::function<bool()> answerOnce = {}) {
        SetPartDirectorySetting(L"C:\\Missing\\Parts");
        HRESULT connected = E_FAIL;
        std::string problems;
        {
            DialogAnswerer dialog(std::wstring(kPartsFolder), DialogAnswerer::Button::OK,
                                  std::move(answerOnce));
            connected = Connect();
            problems = dialog.Finish();
        }
        EXPECT_EQ(problems, "");
        return connected;
    }
};

TEST_F(ReentryDialogTest, PartChangeWhileTheDialogIsOpenUsesTheFolderNotYetChosen) {
    onDialog_ = [&] { NameNextPart("P100"); };
    const LONG before = EventsFired();
    // Answered once the part change was handled: the helper's keys and click, sent from
    // another thread, would otherwise come before the queued event on a busy machine.
    EXPECT_HR(S_OK, ConnectAnsweringTheDialog([before] {
                  return brevon::testing::StandInWatcherEventsFired() > before;
              }));
    SettleAfter(before);
    ExpectEventsAnswered(S_OK);
    const std::vector<std::wstring> actions = Actions();
    ASSERT_GE(actions.size(), 7u);
    EXPECT_EQ(std::vector<std::wstring>(actions.begin() + 5, actions.end()),
              (std::vector<std::wstring>{
                  L"box \"Error\" information \"Cannot Find the Parts Directory.\r\nPlease Locate "
                  L"the Directory\"",
                  L"window \"Brevon Parts Directory\"", L"ActiveDocument",
                  MissingBox(L"C:\\Missing\\Parts\\P100\\P100.pwi")}));
    EXPECT_FALSE(FileExists(kBvnPath));

    ClearJournal();
    EXPECT_TRUE(NamePart(PartChangeLine("P100")));
    EXPECT_EQ(Actions(), Joined({{L"ActiveDocument"}, Opened(kP100)})) << "the folder chosen";
    EXPECT_HR(S_OK, Disconnect());
    ExpectNothingHeld();
}

TEST_F(ReentryDialogTest, DisconnectWhileTheDialogIsOpenLeavesNothingHeld) {
    onDialog_ = [&] { DisconnectNext(); };
    const HRESULT connected = ConnectAnsweringTheDialog([&] { return nestedDisconnects_ > 0; });
    EXPECT_EQ(nestedDisconnects_, 1);
    EXPECT_HR(S_OK, nestedDisconnect_);
    // Connect may finish or fail, but it must answer, and it must not take back what the
    // disconnect let go.
    EXPECT_TRUE(connected == S_OK || FAILED(connected));
    ExpectNothingHeld();
}

TEST_F(ReentryDialogTest, DisconnectInABoxWhileTheDialogIsOpen) {
    onDialog_ = [&] { NameNextPart("P404"); };
    onBox_ = [&](int made) {
        if (made == 2) DisconnectNext();  // the first box is connect's own
    };
    const HRESULT connected = ConnectAnsweringTheDialog([&] { return nestedDisconnects_ > 0; });
    EXPECT_EQ(nestedDisconnects_, 1);
    EXPECT_HR(S_OK, nestedDisconnect_);
    EXPECT_TRUE(connected == S_OK || FAILED(connected));
    ExpectEveryEventAnsweredWithAStatus();
    ExpectNothingHeld();
}

}  // namespace
}  // namespace brevon::integration

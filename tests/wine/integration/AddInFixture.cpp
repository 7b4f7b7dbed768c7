#include "AddInFixture.h"

#include <chrono>
#include <cstring>
#include <cwchar>

#include "Machine.h"
#include "component/BrevonInterfaces.h"
#include "platform/win32/com/Dispatch.h"
#include "tests/wine/support/HexStatus.h"
#include "tests/wine/support/MessagePump.h"
#include "tests/wine/support/StatusAssertions.h"

namespace brevon::integration {
namespace {

using namespace std::chrono_literals;
using testing::PumpUntil;
using testing::Sighting;

constexpr auto kEventWait = 5s;    // how long a change may take to reach the add-in
constexpr auto kQuiet = 250ms;     // how long the watcher must say nothing to count as done
constexpr auto kSettleLimit = 5s;  // a watcher that never falls quiet fails the test

std::wstring Quoted(const std::wstring& text) {
    return L"\"" + text + L"\"";
}

std::wstring Describe(const brevon::testing::AnsweredBox& box) {
    const char* icon = brevon::testing::NameOf(box.icon);
    return L"box " + Quoted(box.title) + L" " + std::wstring(icon, icon + std::strlen(icon)) +
           L" " + Quoted(box.text);
}

}  // namespace

void PrepareMachine() {
    CleanMachine();
    ASSERT_NO_FATAL_FAILURE(SetArmDirectory(kArmFolder));
    ASSERT_NO_FATAL_FAILURE(MakeFolder(kArmdataFolder));
    ASSERT_NO_FATAL_FAILURE(SetPartDirectorySetting(kPartsFolder));
    ASSERT_NO_FATAL_FAILURE(MakePartDocument(kPartsFolder, L"P100"));
}

void CleanMachine() {
    RemoveArmKey();
    RemovePartDirectorySetting();
    for (const wchar_t* folder :
         {L"C:\\Arm", L"C:\\Arm64", L"C:\\Parts", L"C:\\Ruza", L"C:\\Missing"}) {
        RemoveTree(folder);
    }
}

void AddInFixture::SetUp() {
    ASSERT_NO_FATAL_FAILURE(PrepareMachine());
    ASSERT_HR(S_OK, CoCreateInstance(CLSID_StandInAddInManager, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IAddInManager, manager_.PutVoid()));
    ASSERT_HR(S_OK, manager_.As(host_));
    observer_ = win32::Make<testing::HostObserver>(journal_);
    ASSERT_HR(S_OK, host_->SetObserver(observer_.Get()));
    windows_.emplace(journal_);

    // As the host creates its add-ins: by the ProgID the module registered.
    CLSID addInClass{};
    ASSERT_HR(S_OK, CLSIDFromProgID(L"DI4300BrevonAddIn.cBrevon", &addInClass));
    ASSERT_HR(S_OK, CoCreateInstance(addInClass, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IPowerSolutionAddIn, addIn_.PutVoid()));
}

void AddInFixture::TearDown() {
    // Releasing the add-in releases its watcher, so the folders can go.
    addIn_.Reset();
    windows_.reset();
    if (host_) host_->SetObserver(nullptr);
    if (observer_) observer_->Detach();
    observer_.Reset();
    host_.Reset();
    manager_.Reset();
    CleanMachine();
}

HRESULT AddInFixture::Connect(LONG cookie) {
    connectAnswer_ = 0x5A5A;
    return addIn_->OnConnect(manager_.Get(), VARIANT_TRUE, cookie, &connectAnswer_);
}

HRESULT AddInFixture::Disconnect() {
    return addIn_->OnDisconnect(VARIANT_TRUE);
}

std::wstring AddInFixture::BvnPath() {
    win32::ComPtr<brevon::_cBrevon> client;
    EXPECT_HR(S_OK, addIn_.As(client));
    if (!client) return L"<no _cBrevon>";
    win32::Bstr text;
    EXPECT_HR(S_OK, client->get_sBvnPath(text.Put()));
    return win32::TextOfBstr(text.Get());
}

std::vector<std::wstring> AddInFixture::Actions() {
    const std::vector<Sighting> entries = journal_.Entries();
    std::size_t shown = 0;
    for (const Sighting& entry : entries) {
        if (entry.kind == Sighting::Kind::Box) shown = entry.box + 1;
    }
    // A box is recorded as it is made, its looks once it is answered.
    const auto answered = boxes_.WaitFor(shown, 2s);

    std::vector<std::wstring> actions;
    for (const Sighting& entry : entries) {
        switch (entry.kind) {
            case Sighting::Kind::Call:
                actions.push_back(entry.text);
                break;
            case Sighting::Kind::Box:
                actions.push_back(entry.box < answered.size() ? Describe(answered[entry.box])
                                                              : L"box (not answered)");
                break;
            case Sighting::Kind::Window:
                actions.push_back(L"window " + Quoted(entry.text));
                break;
            case Sighting::Kind::Event:
            case Sighting::Kind::Dialog:
                break;
        }
    }
    return actions;
}

std::vector<std::wstring> AddInFixture::Events() const {
    std::vector<std::wstring> events;
    for (const Sighting& entry : journal_.Entries()) {
        if (entry.kind == Sighting::Kind::Event) events.push_back(entry.text);
    }
    return events;
}

LONG AddInFixture::EventsFired() {
    LONG count = -1;
    EXPECT_HR(S_OK, host_->get_EventsFired(&count));
    return count;
}

HRESULT AddInFixture::LastEventStatus() {
    LONG status = 0;
    EXPECT_HR(S_OK, host_->get_LastEventStatus(&status));
    return status;
}

void AddInFixture::SetActiveDocument(const wchar_t* name) {
    const win32::Bstr text{std::wstring(name)};
    EXPECT_HR(S_OK, host_->SetActiveDocument(text.Get()));
}

bool AddInFixture::NamePart(const std::string& content) {
    const LONG before = EventsFired();
    WriteWholeFile(kBvnPath, content);
    return SettleAfter(before);
}

bool AddInFixture::SettleAfter(LONG before) {
    const bool came = PumpUntil([&] { return EventsFired() > before; }, kEventWait);
    LONG seen = EventsFired();
    auto quietSince = std::chrono::steady_clock::now();
    const bool quiet = PumpUntil(
        [&] {
            const auto now = std::chrono::steady_clock::now();
            if (const LONG fired = EventsFired(); fired != seen) {
                seen = fired;
                quietSince = now;
            }
            return now - quietSince >= kQuiet;
        },
        kSettleLimit);
    EXPECT_TRUE(quiet) << "the watcher's events did not stop";
    return came;
}

void AddInFixture::ExpectEventsAnswered(HRESULT status) const {
    const std::vector<std::wstring> events = Events();
    EXPECT_FALSE(events.empty()) << "no event reached the add-in";
    for (const std::wstring& event : events) {
        EXPECT_TRUE(event.ends_with(L"-> " + testing::WideHexStatus(status)))
            << ::testing::PrintToString(event);
    }
}

std::wstring ModuleHandleText() {
    const auto handle = reinterpret_cast<UINT_PTR>(GetModuleHandleW(L"DI4300BrevonAddIn.dll"));
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(handle));
    return text;
}

}  // namespace brevon::integration

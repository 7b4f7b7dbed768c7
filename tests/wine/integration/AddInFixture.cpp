#include "AddInFixture.h"

#include <chrono>
#include <cstring>
#include <cwchar>

#include "Machine.h"
#include "MessagePump.h"
#include "component/BrevonInterfaces.h"

namespace brevon::integration {
namespace {

using namespace std::chrono_literals;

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
    for (const wchar_t* folder : {L"C:\\Arm", L"C:\\Parts", L"C:\\Ruza", L"C:\\Missing"}) {
        RemoveTree(folder);
    }
}

void AddInFixture::SetUp() {
    ASSERT_NO_FATAL_FAILURE(PrepareMachine());
    ASSERT_EQ(
        CoCreateInstance(CLSID_StandInAddInManager, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IAddInManager, reinterpret_cast<void**>(manager_.GetAddressOf())),
        S_OK);
    ASSERT_EQ(manager_.As(&host_), S_OK);
    journal_ = std::make_unique<Journal>(*host_.Get());

    // As the host creates its add-ins: by the ProgID the module registered.
    CLSID addInClass{};
    ASSERT_EQ(CLSIDFromProgID(L"DI4300BrevonAddIn.cBrevon", &addInClass), S_OK);
    ASSERT_EQ(CoCreateInstance(addInClass, nullptr, CLSCTX_INPROC_SERVER, IID_IPowerSolutionAddIn,
                               reinterpret_cast<void**>(addIn_.GetAddressOf())),
              S_OK);
}

void AddInFixture::TearDown() {
    // Releasing the add-in releases its watcher, so the folders can go.
    addIn_.Reset();
    journal_.reset();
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
    Microsoft::WRL::ComPtr<brevon::_cBrevon> client;
    EXPECT_EQ(addIn_.As(&client), S_OK);
    if (!client) return L"<no _cBrevon>";
    BSTR text = nullptr;
    const HRESULT status = client->get_sBvnPath(&text);
    EXPECT_EQ(status, S_OK);
    std::wstring path(text ? text : L"", SysStringLen(text));
    SysFreeString(text);
    return path;
}

std::vector<std::wstring> AddInFixture::Actions() {
    const std::vector<Journal::Entry> entries = journal_->Entries();
    std::size_t shown = 0;
    for (const Journal::Entry& entry : entries) {
        if (entry.kind == Journal::Kind::Box) shown = entry.box + 1;
    }
    // A box is recorded as it is made, its looks once it is answered.
    const auto answered = boxes_.WaitFor(shown, 2s);

    std::vector<std::wstring> actions;
    for (const Journal::Entry& entry : entries) {
        switch (entry.kind) {
            case Journal::Kind::Call:
                actions.push_back(entry.text);
                break;
            case Journal::Kind::Box:
                actions.push_back(entry.box < answered.size() ? Describe(answered[entry.box])
                                                              : L"box (not answered)");
                break;
            case Journal::Kind::Window:
                actions.push_back(L"window " + Quoted(entry.text));
                break;
            case Journal::Kind::Event:
                break;
        }
    }
    return actions;
}

std::vector<std::wstring> AddInFixture::Events() const {
    std::vector<std::wstring> events;
    for (const Journal::Entry& entry : journal_->Entries()) {
        if (entry.kind == Journal::Kind::Event) events.push_back(entry.text);
    }
    return events;
}

LONG AddInFixture::EventsFired() {
    LONG count = -1;
    EXPECT_EQ(host_->get_EventsFired(&count), S_OK);
    return count;
}

HRESULT AddInFixture::LastEventStatus() {
    LONG status = 0;
    EXPECT_EQ(host_->get_LastEventStatus(&status), S_OK);
    return status;
}

void AddInFixture::SetActiveDocument(const wchar_t* name) {
    BSTR text = SysAllocString(name);
    EXPECT_EQ(host_->SetActiveDocument(text), S_OK);
    SysFreeString(text);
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
        EXPECT_TRUE(event.ends_with(L"-> " + StatusText(status)))
            << ::testing::PrintToString(event);
    }
}

std::wstring ModuleHandleText() {
    const auto handle = reinterpret_cast<UINT_PTR>(GetModuleHandleW(L"DI4300BrevonAddIn.dll"));
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(handle));
    return text;
}

std::wstring StatusText(HRESULT status) {
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(status));
    return text;
}

}  // namespace brevon::integration

#include "tests/wine/faults/World.h"

#include <gtest/gtest.h>

#include <chrono>

#include "component/BrevonInterfaces.h"
#include "platform/win32/com/Dispatch.h"
#include "tests/wine/faults/Station.h"
#include "tests/wine/integration/Machine.h"
#include "tests/wine/support/MessagePump.h"
#include "tests/wine/support/StatusAssertions.h"

namespace brevon::faults {
namespace {

using namespace std::chrono_literals;
using namespace integration;

constexpr auto kEventWait = 5s;            // how long a change may take to reach the add-in
constexpr auto kQuiet = 200ms;             // how long the watcher must say nothing to count as done
constexpr auto kSettleLimit = 5s;          // a watcher that never falls quiet fails the test
constexpr LONG kOwnManagerReferences = 2;  // IAddInManager and IStandInHost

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
         {L"C:\\Arm", L"C:\\Arm64", L"C:\\Parts", L"C:\\Ruza", L"C:\\Missing", L"C:\\Decoy"}) {
        RemoveTree(folder);
    }
}

void WarmUpTheAddIn() {
    CLSID addInClass{};
    win32::ComPtr<IPowerSolutionAddIn> addIn;
    if (FAILED(CLSIDFromProgID(L"DI4300BrevonAddIn.cBrevon", &addInClass)) ||
        FAILED(CoCreateInstance(addInClass, nullptr, CLSCTX_INPROC_SERVER, IID_IPowerSolutionAddIn,
                                addIn.PutVoid()))) {
        return;  // the first case fails for it, and says why
    }
    VARIANT_BOOL answer = VARIANT_FALSE;
    addIn->OnConnect(nullptr, VARIANT_TRUE, 0, &answer);
}

std::string Describe(const HeldOnHost& held) {
    return "manager " + std::to_string(held.manager) + ", application " +
           std::to_string(held.application) + ", documents " + std::to_string(held.documents) +
           ", document " + std::to_string(held.document) + ", watchers " +
           std::to_string(held.watchers) + ", sinks " + std::to_string(held.sinks);
}

void ExpectEventsAnswered(HRESULT status) {
    const std::vector<HRESULT> answers = Station::Get().EventAnswers();
    EXPECT_FALSE(answers.empty()) << "no event reached the add-in";
    for (const HRESULT answer : answers) EXPECT_HR(status, answer);
}

World::World() {
    Station::Get().Clear();
    EXPECT_HR(S_OK, CoCreateInstance(CLSID_StandInAddInManager, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IAddInManager, manager_.PutVoid()));
    if (!manager_) return;
    EXPECT_HR(S_OK, manager_.As(host_));
    if (!host_) return;
    observer_ = win32::Make<testing::HostObserver>(Station::Get().Journal());
    EXPECT_HR(S_OK, host_->SetObserver(observer_.Get()));
    CLSID addInClass{};
    EXPECT_HR(S_OK, CLSIDFromProgID(L"DI4300BrevonAddIn.cBrevon", &addInClass));
    EXPECT_HR(S_OK, CoCreateInstance(addInClass, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IPowerSolutionAddIn, addIn_.PutVoid()));
}

World::~World() {
    addIn_.Reset();
    if (host_) host_->SetObserver(nullptr);
    if (observer_) observer_->Detach();
    observer_.Reset();
    host_.Reset();
    manager_.Reset();
}

HRESULT World::Connect(LONG cookie) {
    connectAnswer = 0x5A5A;
    return addIn_->OnConnect(manager_.Get(), VARIANT_TRUE, cookie, &connectAnswer);
}

HRESULT World::Disconnect() {
    return addIn_->OnDisconnect(VARIANT_TRUE);
}

std::wstring World::BvnPath() {
    win32::ComPtr<brevon::_cBrevon> client;
    EXPECT_HR(S_OK, addIn_.As(client));
    if (!client) return L"<no _cBrevon>";
    win32::Bstr text;
    EXPECT_HR(S_OK, client->get_sBvnPath(text.Put()));
    return win32::TextOfBstr(text.Get());
}

LONG World::EventsFired() {
    LONG count = -1;
    EXPECT_HR(S_OK, host_->get_EventsFired(&count));
    return count;
}

HRESULT World::LastEventStatus() {
    LONG status = 0;
    EXPECT_HR(S_OK, host_->get_LastEventStatus(&status));
    return status;
}

void World::SetActiveDocument(const wchar_t* name) {
    const win32::Bstr text{std::wstring(name)};
    EXPECT_HR(S_OK, host_->SetActiveDocument(text.Get()));
}

HeldOnHost World::Held() {
    const auto count = [this](StandInObject which) {
        return standin::OutstandingReferences(*host_, which);
    };
    return {count(StandInObjectAddInManager) - kOwnManagerReferences,
            count(StandInObjectApplication),
            count(StandInObjectDocuments),
            count(StandInObjectDocument),
            count(StandInObjectFileWatcher),
            count(StandInObjectWatcherSink)};
}

bool World::NamePart(const std::string& content) {
    const LONG before = EventsFired();
    WriteWholeFile(kBvnPath, content);
    return SettleAfter(before);
}

bool World::SettleAfter(LONG before) {
    const bool came = testing::PumpUntil([&] { return EventsFired() > before; }, kEventWait);
    Settle();
    return came;
}

void World::Settle() {
    LONG seen = EventsFired();
    auto quietSince = std::chrono::steady_clock::now();
    const bool quiet = testing::PumpUntil(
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
}

}  // namespace brevon::faults

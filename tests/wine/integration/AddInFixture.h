#pragma once
// One connected world per test: a fresh stand-in host (its add-in manager, application and
// log), the add-in created by its ProgID as a host creates it, a journal of everything it
// does, and an answerer for its message boxes. The prefix starts each test with the arm
// software's entry at C:\Arm, the setting C:\Parts, a part document C:\Parts\P100\P100.pwi and
// no part-change file; a test changes what it needs before it connects.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "WindowCreations.h"
#include "host/PSAddInManager.h"
#include "platform/win32/com/ComPtr.h"
#include "standin/host/StandInControl.h"
#include "tests/wine/support/BoxAnswerer.h"
#include "tests/wine/support/HostObserver.h"
#include "tests/wine/support/Journal.h"

namespace brevon::integration {

class AddInFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // OnConnect(manager, true, cookie); the Boolean answered lands in connectAnswer_.
    HRESULT Connect(LONG cookie = 7);
    HRESULT Disconnect();

    // sBvnPath as a client reads it, through the vtable of _cBrevon.
    std::wstring BvnPath();

    // What the add-in did to its world, in order: the host's and the watcher's calls as the
    // stand-in logs them, "box \"title\" icon \"text\"" for each message box (as answered),
    // and "window \"caption\"" for any other window. The watcher's events are left out.
    std::vector<std::wstring> Actions();
    // The watcher's events, "OnFileChanged(n) -> 0xSTATUS", in order.
    std::vector<std::wstring> Events() const;
    // At least one event came, and the add-in answered each with `status`.
    void ExpectEventsAnswered(HRESULT status) const;
    void ClearJournal() { journal_.Clear(); }

    LONG References(StandInObject which) { return standin::OutstandingReferences(*host_, which); }
    LONG EventsFired();
    HRESULT LastEventStatus();
    void SetActiveDocument(const wchar_t* name);

    // Writes the part-change file as the arm software does, then lets the add-in handle what
    // the watcher reports. False when no event came.
    bool NamePart(const std::string& content);
    // Lets the add-in handle one more event than `before`, and then every echo of it (such as
    // the event for its own deletion) until the watcher has been quiet for a moment.
    bool SettleAfter(LONG before);

    win32::ComPtr<IAddInManager> manager_;
    win32::ComPtr<IStandInHost> host_;
    win32::ComPtr<IPowerSolutionAddIn> addIn_;
    testing::Journal journal_;
    win32::ComPtr<testing::HostObserver> observer_;
    std::optional<WindowCreations> windows_;
    VARIANT_BOOL connectAnswer_ = 0x5A5A;  // neither truth value
    brevon::testing::BoxAnswerer boxes_;
};

// Fails the test when something in the prefix cannot be set up.
void PrepareMachine();
void CleanMachine();

// The add-in module's handle as the stand-in logs it.
std::wstring ModuleHandleText();

}  // namespace brevon::integration

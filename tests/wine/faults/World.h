#pragma once
// One host with the add-in, made afresh for each case of every Wine test of the add-in with
// the stand-in host (faults, hostile input, re-entry, integration): a stand-in add-in manager
// (a host of its own, with its application, documents and log), its observer writing into the
// station's journal, and the add-in object created by its ProgID as a host creates it. Each
// case starts on the machine PrepareMachine leaves: the arm software's entry at C:\Arm, the
// setting C:\Parts, a part document C:\Parts\P100\P100.pwi and no part-change file.
#include <windows.h>

#include <memory>
#include <string>

#include "host/PSAddInManager.h"
#include "platform/win32/com/ComPtr.h"
#include "standin/host/StandInControl.h"
#include "tests/wine/support/HostObserver.h"

namespace brevon::faults {

// Puts the machine as described above; gtest failures when it cannot.
void PrepareMachine();
void CleanMachine();

// Makes the add-in fail once (a connect without a manager), so that what its runtime sets up
// at its first exception, and keeps, lies before every footprint taken.
void WarmUpTheAddIn();

// What the add-in holds on the host's objects: references from outside on each, less the two
// the world keeps on its manager.
struct HeldOnHost {
    LONG manager = 0;
    LONG application = 0;
    LONG documents = 0;
    LONG document = 0;
    LONG watchers = 0;
    LONG sinks = 0;

    LONG Total() const { return manager + application + documents + document + watchers + sinks; }
    bool operator==(const HeldOnHost&) const = default;
};
std::string Describe(const HeldOnHost& held);

// Every event since the station's journal was cleared answered `status`; at least one came.
void ExpectEventsAnswered(HRESULT status);

class World {
  public:
    // A failed creation is a gtest failure, and Ready() answers false.
    World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    bool Ready() const { return addIn_ && host_; }

    // OnConnect(manager, true, cookie); the Boolean lands in connectAnswer.
    HRESULT Connect(LONG cookie = 7);
    HRESULT Disconnect();
    IPowerSolutionAddIn& AddIn() { return *addIn_.Get(); }
    IStandInHost& Host() { return *host_.Get(); }
    // sBvnPath as a client reads it, through the vtable of _cBrevon.
    std::wstring BvnPath();

    LONG EventsFired();
    HRESULT LastEventStatus();
    void SetActiveDocument(const wchar_t* name);
    HeldOnHost Held();

    // Writes the whole part-change file as the arm software does, then lets the add-in handle
    // what the watcher reports. False when no event came.
    bool NamePart(const std::string& content);
    // Lets the add-in handle one more event than `before`, and every echo of it, until the
    // watcher has been quiet for a moment. False when no event came.
    bool SettleAfter(LONG before);
    // Lets the add-in handle whatever comes until the watcher has been quiet for a moment.
    void Settle();

    VARIANT_BOOL connectAnswer = 0x5A5A;  // neither truth value

  private:
    win32::ComPtr<IAddInManager> manager_;
    win32::ComPtr<IStandInHost> host_;
    win32::ComPtr<IPowerSolutionAddIn> addIn_;
    win32::ComPtr<testing::HostObserver> observer_;
};

}  // namespace brevon::faults

#pragma once
// The plain functions that the two stand-in modules export to each other and to tests:
// PWIToolBox.dll tells how many watchers and sinks live and steers the fault sweep over the
// watchers' calls; StandInHost.dll records the watcher's calls in the log of the newest live
// add-in manager.
#include <windows.h>

extern "C" {

struct StandInWatcherCounts {
    LONG watchers;            // live file watcher objects
    LONG references;          // references held on them, all together
    LONG sinks;               // sinks advised on them
    LONG eventsFired;         // calls of OnFileChanged made on sinks since the module was loaded
    HRESULT lastEventStatus;  // what the last of those calls returned
};

// Where a fault sweep over the watchers' calls stands (IStandInHost::FailCall tells more).
struct StandInCallFaults {
    LONG callsCounted;       // calls counted since the last StandInWatcherFailCall
    HRESULT failedStatus;    // what the failed call answered; S_OK until it has come
    wchar_t failedCall[96];  // "FileWatcher.Watch", cut short if need be; empty until then
};

// Exported by PWIToolBox.dll.
HRESULT WINAPI StandInWatcherState(StandInWatcherCounts* counts);
using StandInWatcherStateFunction = HRESULT(WINAPI*)(StandInWatcherCounts*);
// The `call`-th call on the watchers from now on fails with `status`, once; 0 fails none.
// E_INVALIDARG for a negative number or a success status.
HRESULT WINAPI StandInWatcherFailCall(LONG call, HRESULT status);
using StandInWatcherFailCallFunction = HRESULT(WINAPI*)(LONG, HRESULT);
HRESULT WINAPI StandInWatcherCallFaults(StandInCallFaults* faults);
using StandInWatcherCallFaultsFunction = HRESULT(WINAPI*)(StandInCallFaults*);

// Exported by StandInHost.dll. `member` names the call for FailNext; the result is the
// failure armed for it, or S_OK. Both do nothing while no add-in manager lives.
HRESULT WINAPI StandInHostRecordCall(const wchar_t* member, const wchar_t* line);
void WINAPI StandInHostRecordEvent(const wchar_t* line);
using StandInHostRecordCallFunction = HRESULT(WINAPI*)(const wchar_t*, const wchar_t*);
using StandInHostRecordEventFunction = void(WINAPI*)(const wchar_t*);

}  // extern "C"

inline constexpr wchar_t kStandInToolboxModule[] = L"PWIToolBox.dll";
inline constexpr wchar_t kStandInHostModule[] = L"StandInHost.dll";

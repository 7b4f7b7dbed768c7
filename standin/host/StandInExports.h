#pragma once
// The plain functions that the two stand-in modules export to each other and to tests:
// PWIToolBox.dll tells how many watchers and sinks live; StandInHost.dll records the
// watcher's calls in the log of the newest live add-in manager.
#include <windows.h>

extern "C" {

struct StandInWatcherCounts {
    LONG watchers;            // live file watcher objects
    LONG references;          // references held on them, all together
    LONG sinks;               // sinks advised on them
    LONG eventsFired;         // calls of OnFileChanged made on sinks since the module was loaded
    HRESULT lastEventStatus;  // what the last of those calls returned
};

// Exported by PWIToolBox.dll.
HRESULT WINAPI StandInWatcherState(StandInWatcherCounts* counts);
using StandInWatcherStateFunction = HRESULT(WINAPI*)(StandInWatcherCounts*);

// Exported by StandInHost.dll. `member` names the call for FailNext; the result is the
// failure armed for it, or S_OK. Both do nothing while no add-in manager lives.
HRESULT WINAPI StandInHostRecordCall(const wchar_t* member, const wchar_t* line);
void WINAPI StandInHostRecordEvent(const wchar_t* line);
using StandInHostRecordCallFunction = HRESULT(WINAPI*)(const wchar_t*, const wchar_t*);
using StandInHostRecordEventFunction = void(WINAPI*)(const wchar_t*);

}  // extern "C"

inline constexpr wchar_t kStandInToolboxModule[] = L"PWIToolBox.dll";
inline constexpr wchar_t kStandInHostModule[] = L"StandInHost.dll";

#pragma once
// Module-wide counts of the stand-in watchers, read through StandInWatcherState, and the
// clients' calls on them for a fault sweep (StandInWatcherFailCall, StandInWatcherCallFaults).
#include <windows.h>

#include <atomic>

#include "standin/host/StandInExports.h"
#include "standin/support/CallCounter.h"

namespace standin {

struct WatcherCounts {
    static inline std::atomic<LONG> watchers{0};
    static inline std::atomic<LONG> references{0};
    static inline std::atomic<LONG> sinks{0};
    static inline std::atomic<LONG> eventsFired{0};
    static inline std::atomic<HRESULT> lastEventStatus{S_OK};
    static inline CallCounter calls;

    static StandInWatcherCounts Read() noexcept {
        return {watchers.load(), references.load(), sinks.load(), eventsFired.load(),
                lastEventStatus.load()};
    }
};

}  // namespace standin

#include "tests/wine/support/WatcherEvents.h"

#include "standin/host/StandInExports.h"

namespace brevon::testing {

LONG StandInWatcherEventsFired() {
    const HMODULE toolbox = GetModuleHandleW(kStandInToolboxModule);
    if (!toolbox) return -1;
    const auto state = reinterpret_cast<StandInWatcherStateFunction>(
        reinterpret_cast<void*>(GetProcAddress(toolbox, "StandInWatcherState")));
    StandInWatcherCounts counts{};
    return state && SUCCEEDED(state(&counts)) ? counts.eventsFired : -1;
}

}  // namespace brevon::testing

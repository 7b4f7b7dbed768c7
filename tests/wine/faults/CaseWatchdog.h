#pragma once
// Ends a test program whose case hangs (in a box nobody answers, a dialog, a loop), with a
// line that names the case, so that the hang fails the run instead of holding it. Scopes
// nest: the innermost one's limit holds until it ends, then the one around it again.
#include <chrono>
#include <string>

namespace brevon::faults {

class WatchdogScope {
  public:
    WatchdogScope(std::chrono::seconds limit, std::string what);
    WatchdogScope(const WatchdogScope&) = delete;
    WatchdogScope& operator=(const WatchdogScope&) = delete;
    ~WatchdogScope();
};

// Starts the watchdog's thread, so that it is there before any footprint is taken.
void StartWatchdog();

}  // namespace brevon::faults

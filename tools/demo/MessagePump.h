#pragma once
// The host's user-interface thread at rest: its messages delivered (the watcher's events come
// that way) while the demo waits for something to happen.
#include <chrono>
#include <functional>

namespace brevon::demo {

// Delivers this thread's messages until `done` answers true or `timeout` has passed, and
// answers whether `done` did. A WM_QUIT ends it early and is posted again for the caller.
bool PumpUntil(std::chrono::milliseconds timeout, const std::function<bool()>& done);

}  // namespace brevon::demo

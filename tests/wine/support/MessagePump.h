#pragma once
// Waiting on a user-interface thread for outcomes that reach it as window messages (the
// watcher's events come that way), as the host's thread does while it has nothing else to do.
// Each condition is asked between two messages, never inside one: when it is asked, no
// handler called from here is still running.
#include <chrono>
#include <functional>

namespace brevon::testing {

// Delivers this thread's messages until `done` answers true or `timeout` has passed, and
// answers whether `done` did. A WM_QUIT ends it early and is posted again for the caller's
// own loop, as a modal loop does.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

}  // namespace brevon::testing

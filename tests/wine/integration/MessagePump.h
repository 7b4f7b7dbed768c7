#pragma once
// Waiting for outcomes that reach this thread as window messages (the watcher's events).
// Each condition is tested between two messages of this loop, never inside one: when it is
// asked, no event handler called from here is still running.
#include <chrono>
#include <functional>

namespace brevon::integration {

// Delivers this thread's messages until `done` answers true or `timeout` has passed, and
// answers whether `done` did.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Delivers this thread's messages for `duration`.
void PumpFor(std::chrono::milliseconds duration);

}  // namespace brevon::integration

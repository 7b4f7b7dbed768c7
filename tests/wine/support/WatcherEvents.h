#pragma once
// How many events the stand-in watcher has fired, read straight from its module: safe on any
// thread, unlike the host's control interface, which belongs to the thread that made it.
#include <windows.h>

namespace brevon::testing {

// Calls of OnFileChanged made since the watcher's module was loaded; -1 when it is not.
LONG StandInWatcherEventsFired();

}  // namespace brevon::testing

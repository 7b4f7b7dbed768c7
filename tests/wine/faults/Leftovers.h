#pragma once
// What a case left in the process: the footprint now less the one taken before it, asked
// again for up to a second (delivering this thread's messages) while anything is left, since a
// window that is closing or a thread that has ended may take a moment to go.
#include "tests/wine/support/ProcessFootprint.h"

namespace brevon::faults {

footprint::ProcessFootprint LeftSince(const footprint::ProcessFootprint& before);

// Whether nothing countable is left: kernel handles, GDI objects, windows, menus. Threads and
// memory are printed, not held to this.
bool NothingLeft(const footprint::ProcessFootprint& left);

}  // namespace brevon::faults

#pragma once
// One case in a new world, checked for what it leaves: the machine prepared afresh (and
// changed by `machine`), a footprint taken, `steps` run (they connect and check what they
// need), the add-in disconnected, and then nothing may be held on the host's objects and no
// kernel handle, GDI object, window or menu may be left. The case runs twice, the first time
// to warm up what the platform makes once and keeps; both runs check their steps, the second
// one its leftovers too, and a line goes into the results table.
#include <functional>
#include <string>

#include "tests/wine/faults/World.h"

namespace brevon::faults {

void RunCheckedTwice(const std::string& name, const std::string& group,
                     const std::function<void()>& machine,
                     const std::function<void(World&)>& steps);

}  // namespace brevon::faults

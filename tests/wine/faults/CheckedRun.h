#pragma once
// One case in new worlds, checked for what it leaves: the machine prepared afresh (and
// changed by `machine`), a footprint taken, `steps` run (they connect and check what they
// need), the add-in disconnected, and then nothing may be held on the host's objects and no
// kernel handle, GDI object, window or menu may be left; a line goes into the results table.
// The first run only warms up what the platform makes once and keeps (icons, fonts, cached
// device contexts); the second is judged. When it leaves something, a third one is judged
// instead: a cache the platform fills once does not fill again, a leak leaves as much again.
// Every run checks its steps.
#include <functional>
#include <string>

#include "tests/wine/faults/World.h"

namespace brevon::faults {

void RunChecked(const std::string& name, const std::string& group,
                const std::function<void()>& machine, const std::function<void(World&)>& steps);

}  // namespace brevon::faults

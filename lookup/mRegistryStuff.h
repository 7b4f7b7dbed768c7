#pragma once
// The part-change file lookup and the parts directory in force.
#include <string>

#include "platform/MessageBoxes.h"
#include "platform/Registry.h"

namespace brevon::mRegistryStuff {

// This apartment's parts directory: one copy per thread, which starts empty.
std::wstring& sPartDirectory();

// Full path of the arm software's part-change file, from its registry entry; the empty
// text when no path can be built (after telling the user when the entry is missing).
std::wstring GetBvnPath(Registry& registry, MessageBoxes& boxes);

}  // namespace brevon::mRegistryStuff

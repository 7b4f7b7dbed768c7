#pragma once
// The part-change file lookup and the parts directory in force.
#include <memory>
#include <string>

#include "platform/MessageBoxes.h"
#include "platform/Registry.h"

namespace brevon::mRegistryStuff {

// This apartment's parts directory: one copy per thread, which starts empty.
std::wstring& sPartDirectory();

// The arm software's key, open for reading, and the view it was found in.
struct ArmSoftwareKey {
    std::unique_ptr<RegistryKey> key;
    RegistryView view = RegistryView::Bits32;
};

// The arm software's key where the add-in looks for it: in the 32-bit view, its own, and when
// it is not there, in the 64-bit view, where a 64-bit program of the arm software writes it.
// Nothing when neither holds it (32-bit Windows has no 64-bit view).
ArmSoftwareKey OpenArmSoftwareKey(Registry& registry);

// Full path of the arm software's part-change file, from its registry entry; the empty
// text when no path can be built (after telling the user when the entry is missing).
std::wstring GetBvnPath(Registry& registry, MessageBoxes& boxes);

}  // namespace brevon::mRegistryStuff

#pragma once
// The part-change file lookup and the parts directory in force.
#include <optional>
#include <string>

#include "platform/MessageBoxes.h"
#include "platform/Registry.h"

namespace brevon::mRegistryStuff {

// This apartment's parts directory: one copy per thread, which starts empty.
std::wstring& sPartDirectory();

// What the arm software's registry entry tells, read as the lookup reads it.
struct ArmSoftwareEntryRead {
    bool keyFound = false;
    // The key is there and was not opened (its rights): the 64-bit view is not tried then.
    bool keyRefused = false;
    // The view the key was found (or refused) in.
    RegistryView view = RegistryView::Bits32;
    // Its working folder; nothing when the value is missing or not a plain string.
    std::optional<std::wstring> folder;
};
// The key is looked for in the 32-bit view, the add-in's own, and only when it is not there
// (not when it is there and cannot be opened), in the 64-bit view, where a 64-bit program of the
// arm software writes it (32-bit Windows has none).
ArmSoftwareEntryRead ReadArmSoftwareEntry(Registry& registry);

// The part-change file in the arm software's working folder.
std::wstring PartChangeFilePath(const std::wstring& folder);

// Full path of the arm software's part-change file, from its registry entry; the empty
// text when no path can be built (after telling the user when the entry is missing).
std::wstring GetBvnPath(Registry& registry, MessageBoxes& boxes);

}  // namespace brevon::mRegistryStuff

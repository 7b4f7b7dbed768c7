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
    // Its working folder; nothing when the value is missing or not a plain string.
    std::optional<std::wstring> folder;
};
ArmSoftwareEntryRead ReadArmSoftwareEntry(Registry& registry);

// The part-change file in the arm software's working folder.
std::wstring PartChangeFilePath(const std::wstring& folder);

// Full path of the arm software's part-change file, from its registry entry; the empty
// text when no path can be built (after telling the user when the entry is missing).
std::wstring GetBvnPath(Registry& registry, MessageBoxes& boxes);

}  // namespace brevon::mRegistryStuff

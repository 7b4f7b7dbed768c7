#include "lookup/mRegistryStuff.h"

#include <memory>

#include "lookup/ArmSoftwareEntry.h"

namespace brevon::mRegistryStuff {
namespace {

constexpr wchar_t kMissingEntryTitle[] = L"Error";
constexpr wchar_t kMissingEntryText[] =
    L"ERROR: Cannot Find Registry Entry For Active Armdata Folder!\r\n"
    L"Ensure Orvanis Is Correctly Installed.";

}  // namespace

ArmSoftwareEntryRead ReadArmSoftwareEntry(Registry& registry) {
    ArmSoftwareEntryRead read;
    const std::unique_ptr<RegistryKey> key = registry.OpenLocalMachineKey(kArmSoftwareKey);
    if (!key) return read;
    read.keyFound = true;
    read.folder = key->ReadString(kArmSoftwareDirectoryValue);
    return read;  // the key closes here, before anything else happens
}

std::wstring PartChangeFilePath(const std::wstring& folder) {
    // Joined as is: a folder ending in a backslash gives a doubled one.
    return folder + kArmDataFolder + kPartChangeFileName;
}

std::wstring GetBvnPath(Registry& registry, MessageBoxes& boxes) {
    const ArmSoftwareEntryRead entry = ReadArmSoftwareEntry(registry);
    if (!entry.keyFound) {
        boxes.Show(kMissingEntryText, kMissingEntryTitle, MessageIcon::Exclamation);
        return {};
    }
    return entry.folder ? PartChangeFilePath(*entry.folder) : std::wstring();
}

}  // namespace brevon::mRegistryStuff

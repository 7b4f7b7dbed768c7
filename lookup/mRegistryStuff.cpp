#include "lookup/mRegistryStuff.h"

#include <initializer_list>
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
    for (const RegistryView view : {RegistryView::Bits32, RegistryView::Bits64}) {
        KeyOpenFailure failure = KeyOpenFailure::Refused;
        const std::unique_ptr<RegistryKey> key =
            registry.OpenLocalMachineKey(kArmSoftwareKey, view, &failure);
        if (!key) {
            // A key that is there and refused is not looked for elsewhere: the lookup goes on
            // as on 32-bit Windows, where there is no other view.
            if (failure == KeyOpenFailure::NotThere) continue;
            read.keyRefused = true;
            read.view = view;
            return read;
        }
        read.keyFound = true;
        read.view = view;
        read.folder = key->ReadString(kArmSoftwareDirectoryValue);
        return read;  // the key closes here, before anything else happens
    }
    return read;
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

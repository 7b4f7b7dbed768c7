#include "lookup/mRegistryStuff.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

#include "lookup/ArmSoftwareEntry.h"

namespace brevon::mRegistryStuff {
namespace {

constexpr wchar_t kMissingEntryTitle[] = L"Error";
constexpr wchar_t kMissingEntryText[] =
    L"ERROR: Cannot Find Registry Entry For Active Armdata Folder!\r\n"
    L"Ensure Orvanis Is Correctly Installed.";

}  // namespace

ArmSoftwareKey OpenArmSoftwareKey(Registry& registry) {
    for (const RegistryView view : {RegistryView::Bits32, RegistryView::Bits64}) {
        if (std::unique_ptr<RegistryKey> key = registry.OpenLocalMachineKey(kArmSoftwareKey, view))
            return {std::move(key), view};
    }
    return {};
}

std::wstring GetBvnPath(Registry& registry, MessageBoxes& boxes) {
    std::optional<std::wstring> folder;
    {
        const std::unique_ptr<RegistryKey> key = OpenArmSoftwareKey(registry).key;
        if (!key) {
            boxes.Show(kMissingEntryText, kMissingEntryTitle, MessageIcon::Exclamation);
            return {};
        }
        folder = key->ReadString(kArmSoftwareDirectoryValue);
    }  // the key is closed here, before anything else happens
    // Joined as is: a folder ending in a backslash gives a doubled one.
    return folder ? *folder + kArmDataFolder + kPartChangeFileName : std::wstring();
}

}  // namespace brevon::mRegistryStuff

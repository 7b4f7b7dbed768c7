#include "lookup/mRegistryStuff.h"

#include <memory>
#include <optional>

namespace brevon::mRegistryStuff {
namespace {

constexpr wchar_t kArmSoftwareKey[] = L"Software\\Tarvik\\Orvanis\\2.2\\General";
constexpr wchar_t kDirectoryValue[] = L"Directory";
constexpr wchar_t kPartChangeFileSuffix[] = L"\\Armdata\\Brevon.txt";

constexpr wchar_t kMissingEntryTitle[] = L"Error";
constexpr wchar_t kMissingEntryText[] =
    L"ERROR: Cannot Find Registry Entry For Active Armdata Folder!\r\n"
    L"Ensure Orvanis Is Correctly Installed.";

}  // namespace

std::wstring GetBvnPath(Registry& registry, MessageBoxes& boxes) {
    std::optional<std::wstring> folder;
    {
        const std::unique_ptr<RegistryKey> key = registry.OpenLocalMachineKey(kArmSoftwareKey);
        if (!key) {
            boxes.Show(kMissingEntryText, kMissingEntryTitle, MessageIcon::Exclamation);
            return {};
        }
        folder = key->ReadString(kDirectoryValue);
    }  // the key is closed here, before anything else happens
    // Joined as is: a folder ending in a backslash gives a doubled one.
    return folder ? *folder + kPartChangeFileSuffix : std::wstring();
}

}  // namespace brevon::mRegistryStuff

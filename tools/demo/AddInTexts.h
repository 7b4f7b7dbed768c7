#pragma once
// What the add-in shows and passes, as the user and the host meet it: the demo expects
// exactly these.
namespace brevon::demo {

inline constexpr wchar_t kLauncherText[] = L"Brevon\r\nLaunches Brevon Add-In";
inline constexpr wchar_t kLauncherCaption[] = L"Brevon";
inline constexpr long kCommands[] = {35010, 35005};

inline constexpr wchar_t kErrorTitle[] = L"Error";
inline constexpr wchar_t kWarningTitle[] = L"WARNING!";
inline constexpr wchar_t kWarningText[] =
    L"WARNING!\r\nANY PREVIOUSLY MADE ALIGNMENTS ARE INVALID!";
inline constexpr wchar_t kMissingDocumentText[] = L"Cannot Find The Folder ";  // then the path
inline constexpr wchar_t kMissingDirectoryText[] =
    L"Cannot Find the Parts Directory.\r\nPlease Locate the Directory";
inline constexpr wchar_t kMissingRegistryEntryText[] =
    L"ERROR: Cannot Find Registry Entry For Active Armdata Folder!\r\n"
    L"Ensure Orvanis Is Correctly Installed.";

inline constexpr wchar_t kDialogCaption[] = L"Brevon Parts Directory";

}  // namespace brevon::demo

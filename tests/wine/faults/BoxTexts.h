#pragma once
// The texts a user may see in the add-in's message boxes: the fixed ones, and the missing part
// document's, which is "Cannot Find The Folder " followed by the document path.
#include <string>

namespace brevon::faults {

inline constexpr wchar_t kWarningText[] =
    L"WARNING!\r\nANY PREVIOUSLY MADE ALIGNMENTS ARE INVALID!";
inline constexpr wchar_t kMissingFolderText[] =
    L"Cannot Find the Parts Directory.\r\nPlease Locate the Directory";
inline constexpr wchar_t kMissingArmEntryText[] =
    L"ERROR: Cannot Find Registry Entry For Active Armdata Folder!\r\nEnsure Orvanis Is "
    L"Correctly Installed.";
inline constexpr wchar_t kMissingDocumentPrefix[] = L"Cannot Find The Folder ";

inline bool IsFixedBoxText(const std::wstring& text) {
    return text == kWarningText || text == kMissingFolderText || text == kMissingArmEntryText ||
           text.starts_with(kMissingDocumentPrefix);
}

}  // namespace brevon::faults

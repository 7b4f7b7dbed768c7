#pragma once
// The machine's drives, as the drive selector lists them.
#include <string>
#include <vector>

namespace brevon::win32 {

struct DriveEntry {
    wchar_t letter = L'\0';  // upper case
    std::wstring text;       // as shown: "c:"
};

std::vector<DriveEntry> MachineDrives();

// The drive letter that `text` starts with ("C:\...", "c:"), upper case; '\0' for none.
wchar_t DriveLetterOf(const std::wstring& text);

}  // namespace brevon::win32

#include "settings/win32/MachineDrives.h"

#include <windows.h>

#include <cwctype>

namespace brevon::win32 {

std::vector<DriveEntry> MachineDrives() {
    std::vector<DriveEntry> drives;
    const DWORD mask = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if (!(mask & (1u << i))) continue;
        // No volume labels: reading one may wait on a network drive, or spin up a disc.
        drives.push_back({static_cast<wchar_t>(L'A' + i), {static_cast<wchar_t>(L'a' + i), L':'}});
    }
    return drives;
}

wchar_t DriveLetterOf(const std::wstring& text) {
    if (text.size() < 2 || text[1] != L':') return L'\0';
    const auto letter = static_cast<wchar_t>(std::towupper(text[0]));
    return letter >= L'A' && letter <= L'Z' ? letter : L'\0';
}

}  // namespace brevon::win32

#include "check/PathReach.h"

#include <array>
#include <cwctype>

namespace brevon::check {

namespace {

bool Separator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

// CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension, in any folder of the path: the
// platform opens the device for such a name (CONIN$ and CONOUT$ too).
bool NamesADevice(const std::wstring& path) {
    static const std::array<std::wstring, 6> kNames = {L"CON", L"PRN",    L"AUX",
                                                       L"NUL", L"CONIN$", L"CONOUT$"};
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !Separator(path[end])) ++end;
        std::wstring name = Upper(path.substr(start, end - start));
        const std::size_t dot = name.find(L'.');
        if (dot != std::wstring::npos) name.resize(dot);
        while (!name.empty() && (name.back() == L' ')) name.pop_back();
        const bool numbered = name.size() == 4 &&
                              (name.rfind(L"COM", 0) == 0 || name.rfind(L"LPT", 0) == 0) &&
                              name[3] >= L'1' && name[3] <= L'9';
        for (const std::wstring& device : kNames)
            if (name == device) return true;
        if (numbered) return true;
        start = end + 1;
    }
    return false;
}

PathReach ReachOfDrive(wchar_t letter, const std::function<DriveKind(wchar_t)>& driveKind) {
    const DriveKind kind = driveKind(static_cast<wchar_t>(std::towupper(letter)));
    return kind == DriveKind::Fixed ? PathReach::Local : PathReach::MappedDrive;
}

bool DriveLetterAt(const std::wstring& path, std::size_t at) {
    return path.size() >= at + 2 && std::iswalpha(path[at]) && path[at + 1] == L':';
}

}  // namespace

PathReach ReachOf(const std::wstring& path, const std::function<DriveKind(wchar_t)>& driveKind) {
    const bool twoSeparators = path.size() >= 2 && Separator(path[0]) && Separator(path[1]);
    // \??\ is the object manager's own prefix, which some calls take as \\?\ does.
    const bool objectPrefix = path.size() >= 4 && path[0] == L'\\' && path[1] == L'?' &&
                              path[2] == L'?' && path[3] == L'\\';
    if (twoSeparators || objectPrefix) {
        const bool local =
            objectPrefix ||
            (path.size() >= 4 && (path[2] == L'?' || path[2] == L'.') && Separator(path[3]));
        if (!local) return PathReach::Network;  // \\server\share
        const std::wstring rest = path.substr(4);
        if (Upper(rest.substr(0, 4)) == L"UNC\\" || Upper(rest.substr(0, 4)) == L"UNC/")
            return PathReach::Network;
        if (DriveLetterAt(rest, 0) && (rest.size() == 2 || Separator(rest[2])))
            return NamesADevice(rest.substr(2)) ? PathReach::Device
                                                : ReachOfDrive(rest[0], driveKind);
        return PathReach::Device;  // GLOBALROOT, pipes, volumes, any other device
    }
    if (NamesADevice(path)) return PathReach::Device;
    if (DriveLetterAt(path, 0)) return ReachOfDrive(path[0], driveKind);
    return PathReach::Local;  // relative, or rooted on the current drive, or empty
}

}  // namespace brevon::check

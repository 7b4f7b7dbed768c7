#pragma once
// Where a path that another user chose leads, judged from its text alone: whether the check may
// ask about it from its own account without reaching out to a server or a device for that user.
#include <functional>
#include <string>

namespace brevon::check {

// What the platform says of a drive letter here (GetDriveType).
enum class DriveKind { Fixed, Remote, Removable, NotThere, Other };

enum class PathReach {
    Local,        // a local fixed drive, or a relative or empty path: asked about
    Network,      // \\server\share, \\?\UNC\...: asking signs in to that server
    MappedDrive,  // a drive letter that is no local fixed drive here (mapped drives are a logon's)
    Device,       // \\.\..., \\?\GLOBALROOT\..., a device name: asking opens the device
};

// `driveKind` answers for a drive letter (upper case) the path begins with.
PathReach ReachOf(const std::wstring& path, const std::function<DriveKind(wchar_t)>& driveKind);

}  // namespace brevon::check

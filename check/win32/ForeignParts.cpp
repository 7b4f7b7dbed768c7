#include "check/win32/ForeignParts.h"

#include <windows.h>

#include <winioctl.h>

#include <vector>

#include "check/PathReach.h"
#include "check/win32/CheckAccount.h"
#include "check/win32/StationFacts.h"
#include "platform/win32/com/Unique.h"

namespace brevon::check {

namespace {

DriveKind KindOfDrive(wchar_t letter) {
    const wchar_t root[] = {letter, L':', L'\\', L'\0'};
    switch (GetDriveTypeW(root)) {
        case DRIVE_FIXED:
            return DriveKind::Fixed;
        case DRIVE_REMOTE:
            return DriveKind::Remote;
        case DRIVE_REMOVABLE:
        case DRIVE_CDROM:
            return DriveKind::Removable;
        case DRIVE_NO_ROOT_DIR:
            return DriveKind::NotThere;
        default:
            return DriveKind::Other;
    }
}

// The reparse data of symbolic links and junctions (REPARSE_DATA_BUFFER, not in the
// platform's user-mode headers).
struct LinkData {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
};
constexpr DWORD kSymbolicLinkRelative = 1;

// Where a link at `path` leads; nothing when it is no link to a name (or cannot be read).
std::optional<std::wstring> LinkTarget(const std::wstring& path) {
    const win32::UniqueFile link(
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS |
                        SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                    nullptr));
    if (!link) return std::nullopt;
    std::vector<BYTE> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD size = 0;
    if (!DeviceIoControl(link.Get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                         static_cast<DWORD>(data.size()), &size, nullptr) ||
        size < sizeof(LinkData))
        return std::nullopt;
    const auto* header = reinterpret_cast<const LinkData*>(data.data());
    std::size_t names = sizeof(LinkData);
    bool relative = false;
    if (header->tag == IO_REPARSE_TAG_SYMLINK) {
        DWORD flags = 0;
        if (size < names + sizeof flags) return std::nullopt;
        std::copy_n(data.data() + names, sizeof flags, reinterpret_cast<BYTE*>(&flags));
        relative = (flags & kSymbolicLinkRelative) != 0;
        names += sizeof flags;
    } else if (header->tag != IO_REPARSE_TAG_MOUNT_POINT) {
        return std::nullopt;
    }
    const std::size_t start = names + header->substituteOffset;
    if (start + header->substituteLength > size) return std::nullopt;
    std::wstring target(header->substituteLength / sizeof(wchar_t), L'\0');
    std::copy_n(data.data() + start, header->substituteLength,
                reinterpret_cast<BYTE*>(target.data()));
    if (relative) {
        const std::size_t slash = path.find_last_of(L'\\');
        target = path.substr(0, slash == std::wstring::npos ? 0 : slash + 1) + target;
    }
    return target;
}

struct Reach {
    PathReach reach = PathReach::Local;
    std::wstring link;    // the first link on the way, if any
    std::wstring target;  // where it leads
};

// The path's reach, following the links on it from its root, without ever passing through one
// whose target is not a local fixed drive.
Reach ReachThroughLinks(std::wstring path) {
    Reach result;
    for (int depth = 0; depth < 8; ++depth) {
        result.reach = ReachOf(path, KindOfDrive);
        if (result.reach != PathReach::Local || path.size() < 3 || path[1] != L':') return result;
        bool followed = false;
        for (std::size_t end = path.find(L'\\', 3);; end = path.find(L'\\', end + 1)) {
            const std::wstring prefix = path.substr(0, end);
            const DWORD attributes = GetFileAttributesW(prefix.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) return result;  // nothing further
            if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                const std::optional<std::wstring> target = LinkTarget(prefix);
                if (!target) {
                    result.reach = PathReach::Device;  // a link the check cannot read
                    if (result.link.empty()) result.link = prefix;
                    return result;
                }
                if (result.link.empty()) result.link = prefix;
                std::wstring next = *target;
                if (next.rfind(L"\\??\\", 0) == 0 && next.size() > 6 && next[5] == L':')
                    next = next.substr(4);
                result.target = next;
                path = next + (end == std::wstring::npos ? L"" : path.substr(end));
                followed = true;
                break;
            }
            if (end == std::wstring::npos) break;
        }
        if (!followed) return result;
    }
    result.reach = PathReach::Device;  // links leading on and on
    return result;
}

}  // namespace

std::optional<CheckResult> NotAskedAbout(const std::wstring& directory, const std::wstring& head,
                                         const std::wstring& account) {
    const Reach reach = ReachThroughLinks(directory);
    if (reach.reach == PathReach::Local) return std::nullopt;
    const CheckAccount& me = TheCheckAccount();
    const std::wstring from = me.systemAccount ? L"the system account" : L"this account";
    const std::wstring as = me.systemAccount ? L"this computer" : L"user " + UserName();
    const std::wstring way =
        reach.link.empty()
            ? L""
            : L" leads through the link " + reach.link + L" to " +
                  (reach.target.empty() ? L"a target it cannot read" : reach.target) + L" and";
    std::wstring what;
    switch (reach.reach) {
        case PathReach::Network:
            what = L" is on another computer: not looked at from " + from +
                   L": it would sign in to that server as " + as;
            break;
        case PathReach::MappedDrive:
            what =
                L" is on a drive that is no local fixed drive here (mapped drives belong to a "
                L"user's logon): not looked at from " +
                from + L": it may lead to a server, and would sign in to it as " + as;
            break;
        default:
            what = L" names a device or pipe, not a folder on a drive: not looked at from " + from +
                   L": whoever serves it could act as this check";
            break;
    }
    CheckResult result{"parts-directory-not-asked", Outcome::Note, {}, {}};
    result.detail = head + way + what + L"; run BrevonCheck as that user to test it.";
    result.advice = L"Run BrevonCheck as user " + account +
                    L" on this station: the add-in reads the directory as that user.";
    return result;
}

}  // namespace brevon::check

#include "PrefixDrive.h"

#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/win32/com/Unique.h"

namespace brevon::integration {
namespace {

// Wine's own request to its mount manager, as its dlls/mountmgr.sys declares it.
struct UnixDrive {
    ULONG size;
    ULONG type;
    ULONG fsType;
    DWORD serial;
    ULONGLONG unixDevice;
    WCHAR letter;
    USHORT mountPointOffset;
    USHORT deviceOffset;
    USHORT labelOffset;
};
constexpr DWORD kDefineUnixDrive =
    CTL_CODE(static_cast<ULONG>('m'), 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

// The mount point is the host's path in bytes after the request; none unmaps the letter.
bool Define(wchar_t letter, const char* unixPath) {
    const std::size_t pathBytes = unixPath ? std::strlen(unixPath) + 1 : 0;
    std::vector<unsigned char> request(sizeof(UnixDrive) + pathBytes);
    UnixDrive drive{};
    drive.size = static_cast<ULONG>(request.size());
    drive.type = unixPath ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
    drive.letter = static_cast<WCHAR>(letter | 0x20);  // the mount manager takes it in lower case
    drive.mountPointOffset = unixPath ? static_cast<USHORT>(sizeof(UnixDrive)) : 0;
    std::memcpy(request.data(), &drive, sizeof drive);
    if (unixPath) std::memcpy(request.data() + sizeof drive, unixPath, pathBytes);

    const win32::UniqueFile manager(
        CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!manager) return false;
    DWORD returned = 0;
    return DeviceIoControl(manager.Get(), kDefineUnixDrive, request.data(),
                           static_cast<DWORD>(request.size()), nullptr, 0, &returned,
                           nullptr) != FALSE;
}

}  // namespace

PrefixDrive::PrefixDrive(wchar_t letter, const std::wstring& folder) : letter_(letter) {
    Map(folder);
}

void PrefixDrive::Map(const std::wstring& folder) {
    using UnixFileName = char*(CDECL*)(const WCHAR*);
    const auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    ASSERT_NE(unixFileName, nullptr) << "not under Wine";
    char* const unixPath = unixFileName(folder.c_str());
    ASSERT_NE(unixPath, nullptr) << "the folder has no place on the host";
    mapped_ = Define(letter_, unixPath);
    HeapFree(GetProcessHeap(), 0, unixPath);
    ASSERT_TRUE(mapped_) << "mapping the drive, error " << GetLastError();
}

PrefixDrive::~PrefixDrive() {
    if (mapped_) Define(letter_, nullptr);
}

}  // namespace brevon::integration

#pragma once
// Our own file-system object on plain Win32 calls, for where the scripting file-system object
// cannot be created. Each operation makes the calls the scripting object makes and answers as
// it does: the same status for each system error, the same reading of the file's bytes.
#include "platform/FileSystem.h"

namespace brevon::win32 {

class Win32FileSystem final : public FileSystem {
  public:
    bool FolderExists(const std::wstring& path) override;
    bool FileExists(const std::wstring& path) override;
    // Every file that the path's last part matches (it may hold wildcards), folders left
    // alone; stops at the first one that cannot be deleted. Nothing matched: file not found.
    // Never forced: a read-only file stays, and the deletion fails with permission denied.
    void RemoveFile(const std::wstring& path) override;
    // Opened for reading without sharing, converted from the system's ANSI code page.
    std::wstring ReadAllText(const std::wstring& path) override;
};

}  // namespace brevon::win32

#pragma once
// What the directory list shows: the folders from the drive root down to the current one,
// then the current one's sub-folders.
#include <string>
#include <vector>

namespace brevon::win32 {

struct DirectoryEntry {
    std::wstring name;  // as shown: "C:\" for the root, else the folder's own name
    std::wstring path;  // opening the entry moves the list here
    int level = 0;      // indentation: 0 for the root
    bool open = false;  // the root, the folders down to the current one and that one itself
};

// The full path of an existing folder, without a trailing backslash except at a root ("C:\").
// A bare drive ("C:") means that drive's current directory. Throws Failure with the
// platform's error when the folder cannot be reached.
std::wstring ResolveDirectory(const std::wstring& path);

// The entries for `directory` (a path from ResolveDirectory), sub-folders sorted by name,
// hidden ones left out. Throws Failure when the folder cannot be read.
std::vector<DirectoryEntry> ListDirectory(const std::wstring& directory);

// The root and the folders down to `directory`, without reading anything.
std::vector<DirectoryEntry> PathEntries(const std::wstring& directory);

}  // namespace brevon::win32

#pragma once
// A writer that has just made a file may still hold it open when the watcher tells of it, and
// opening it to read, which refuses others' sharing as the scripting runtime does, fails
// meanwhile with a sharing violation. Told at that first notice, with no later one to come,
// the reader would leave the file untaken.
#include <string>

namespace brevon::win32 {

// How long a reader waits for the holder to let go: a writer of a few bytes holds its file for
// milliseconds, and the host's thread waits meanwhile.
inline constexpr unsigned long kHeldFileWaitMilliseconds = 1000;

// After an open of `path` that failed: true when another program held the file and has let go
// since (or it went meanwhile), so that the open is worth making again; false when nobody held
// it (the failure was another). Fails with the sharing violation when the file is still held
// after the wait.
bool WaitedForHolderToLetGo(const std::wstring& path);

}  // namespace brevon::win32

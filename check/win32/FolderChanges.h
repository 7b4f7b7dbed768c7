#pragma once
// The names that change in one folder, from the platform's change notifications
// (ReadDirectoryChangesW): the folder is opened for listing only, with every sharing, and no
// file in it is opened.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/com/Unique.h"

namespace brevon::check {

struct FolderChange {
    enum class Action { Added, Removed, Modified, RenamedFrom, RenamedTo };
    Action action = Action::Modified;
    std::wstring name;  // within the folder
};

class FolderChanges {
  public:
    explicit FolderChanges(const std::wstring& folder);
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;
    ~FolderChanges();

    // Zero when the folder is watched, else the platform's error.
    DWORD Error() const { return error_; }
    // Signalled when changes wait; then Take.
    HANDLE Ready() const { return ready_.Get(); }
    // The changes since the last call. `lost` is set when the platform had more than it could
    // tell, and the folder must be looked at again.
    std::vector<FolderChange> Take(bool& lost);

  private:
    bool Ask();

    win32::UniqueFile folder_;
    win32::UniqueHandle ready_;
    OVERLAPPED pending_{};
    bool asked_ = false;
    DWORD error_ = 0;
    std::vector<DWORD> buffer_;  // DWORD-aligned, as the notifications must be
};

}  // namespace brevon::check

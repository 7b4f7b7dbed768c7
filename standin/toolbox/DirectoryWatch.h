#pragma once
// Watches one folder on a worker thread and posts each change of one file in it to a window.
// The message carries the change (a FILE_ACTION_* value, 0 when changes were lost) as wParam
// and the caller's tag as lParam.
#include <windows.h>

#include <memory>
#include <string>

#include "platform/win32/com/Unique.h"

namespace standin {

class DirectoryWatch {
  public:
    // Returns once the folder is watched, or once it is found missing; a missing folder is
    // looked for again until it appears.
    DirectoryWatch(std::wstring folder, std::wstring fileName, HWND window, UINT message,
                   LPARAM tag);
    DirectoryWatch(const DirectoryWatch&) = delete;
    DirectoryWatch& operator=(const DirectoryWatch&) = delete;
    // Stops the worker and waits for it: nothing is posted after this.
    ~DirectoryWatch();

    struct Job;

  private:
    std::unique_ptr<Job> job_;
    brevon::win32::UniqueHandle thread_;
};

}  // namespace standin

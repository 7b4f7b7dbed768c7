#pragma once
// Watches, from a thread of its own, for the message boxes and the part-directory dialog that
// this process shows: tells the transcript and the journal what each looked like, keeps a
// picture of the first of each kind, and answers them as a user would (or leaves that to the
// user).
#include <windows.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/wine/support/Journal.h"
#include "tools/demo/Transcript.h"

namespace brevon::demo {

struct WindowWatcherOptions {
    bool answer = true;           // press OK in each box; type `folderToChoose` in the dialog
    std::wstring folderToChoose;  // and press OK there
    std::wstring picturesFolder;  // empty: no pictures
};

class WindowWatcher {
  public:
    WindowWatcher(Transcript& transcript, testing::Journal& journal, WindowWatcherOptions options);
    WindowWatcher(const WindowWatcher&) = delete;
    WindowWatcher& operator=(const WindowWatcher&) = delete;
    ~WindowWatcher();

  private:
    struct Shown {
        HWND window;
        bool dialog;
        std::wstring title;
        HWND edit;              // the dialog's text box
        std::wstring lastText;  // what it read when last looked at
    };

    void Run();
    void Sweep();
    void OnBox(HWND window);
    void OnDialog(HWND window);
    void Gone(const Shown& shown);
    // The file for the first picture of a kind; empty when there is to be none.
    std::wstring PictureName(const std::wstring& kind);
    // Once the window has painted.
    void TakePicture(HWND window, const std::wstring& file);

    Transcript& transcript_;
    testing::Journal& journal_;
    const WindowWatcherOptions options_;
    std::vector<Shown> shown_;  // met and not yet gone
    std::set<std::wstring> pictured_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace brevon::demo

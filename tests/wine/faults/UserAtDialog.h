#pragma once
// The user in front of the part-directory dialog "Brevon Parts Directory", on a helper thread
// while the add-in shows it modally on the test's thread: once the dialog is shown and ready
// for the keyboard, it does what `meanwhile` says (on its own thread, with the dialog open),
// types `typed` into the text box (over what is there; nothing when empty) and presses the
// button. A dialog that never comes is no
// wait: Stop, once the call that could show it has returned, ends the helper at once.
// Nothing here asserts; Problems tells what went wrong.
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace brevon::faults {

class UserAtDialog {
  public:
    enum class Button { OK, Cancel };
    // Runs on the helper's thread while the dialog is open; the dialog's window is given.
    using Meanwhile = std::function<void(HWND dialog)>;

    UserAtDialog(std::wstring typed, Button button, Meanwhile meanwhile = {});
    UserAtDialog(const UserAtDialog&) = delete;
    UserAtDialog& operator=(const UserAtDialog&) = delete;
    ~UserAtDialog();

    // Ends the helper; returns what went wrong on it ("" when nothing did).
    std::string Stop();
    // Whether the dialog was shown and answered.
    bool Answered() const { return answered_; }

  private:
    void Run(std::wstring typed, Button button, Meanwhile meanwhile);

    DWORD dialogThread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> answered_{false};
    std::string problems_;
    std::thread thread_;
};

// The dialog window of this process, or null.
HWND FindPartsDialog();

// As a user choosing a folder with the mouse: picks `drive` ("C:") in the drive selector,
// then opens each of `folders` in turn in the directory list, waiting each time until the
// text box shows the path reached. False when a step does not come about within seconds.
bool ChooseInTheLists(HWND dialog, const std::wstring& drive,
                      const std::vector<std::wstring>& folders);

}  // namespace brevon::faults

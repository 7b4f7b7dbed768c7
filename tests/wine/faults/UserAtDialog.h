#pragma once
// The user in front of the part-directory dialog "Brevon Parts Directory", on a helper thread
// while the add-in shows it modally on the test's thread: once the dialog is shown and ready
// for the keyboard, it does what `meanwhile` says (on its own thread, with the dialog open),
// types `typed` into the text box and presses the button. A dialog that never comes is no
// wait: Stop, once the call that could show it has returned, ends the helper at once.
// Nothing here asserts; Problems tells what went wrong.
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace brevon::faults {

class UserAtDialog {
  public:
    enum class Button { OK, Cancel };
    using Meanwhile = std::function<void()>;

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

}  // namespace brevon::faults

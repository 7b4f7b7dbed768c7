#pragma once
// Answers the part-directory dialog "Brevon Parts Directory" from a helper thread while the
// add-in shows it modally on the test's thread, as a user would: through its controls. It
// finds the window by its caption and its controls by kind and caption, as a user sees them.
// Nothing here asserts (gtest is not used off the test's thread): Finish tells what went wrong.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace brevon::integration {

class DialogAnswerer {
  public:
    enum class Button { OK, Cancel };

    // Starts at once: waits for the dialog to show, ready for the keyboard; types `typed` into
    // its text box over whatever is there (when given), then presses `button`. Makes sure the
    // dialog closes in every case, so that no test hangs in it. With `answerOnce`, the answer
    // waits also until that holds (it is asked on the helper thread): a user who reads what
    // came up while the dialog was open before answering it.
    DialogAnswerer(std::optional<std::wstring> typed, Button button,
                   std::function<bool()> answerOnce = {});
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;
    ~DialogAnswerer();

    // Joins the helper; returns what went wrong on it ("" when nothing did).
    std::string Finish();
    // The text box's text just before the button was pressed.
    const std::wstring& TextAtAnswer() const { return textAtAnswer_; }

  private:
    void Run(std::optional<std::wstring> typed, Button button, std::function<bool()> answerOnce);

    DWORD dialogThread_;
    std::string problems_;
    std::wstring textAtAnswer_;
    std::thread thread_;
};

}  // namespace brevon::integration

#pragma once
// The user in front of the part-directory dialog "Brevon Parts Directory": a helper thread
// that drives it through its controls while the test's thread (or the add-in on it) sits in
// the dialog's modal loop. Nothing here asserts: the script records what it sees and the test
// checks it once the modal call has returned, on its own thread.
//
//   std::wstring text;
//   DialogDriver driver([&](DialogHandle& dialog) {
//       text = dialog.TextBox();
//       dialog.Press(DialogDriver::Button::OK);
//   });
//   dialog.ShowModal();
//   EXPECT_EQ(driver.Finish(), "");
#include <windows.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace brevon::testing {

// The dialog's window as the script sees it. Calls block until the dialog's thread has
// handled them, except the Post* ones, which Settle waits for.
class DialogHandle {
  public:
    DialogHandle(HWND window, DWORD thread) : window_(window), thread_(thread) {}

    HWND Window() const { return window_; }
    DWORD Thread() const { return thread_; }
    HWND Item(int id) const { return GetDlgItem(window_, id); }
    bool IsOpen() const { return IsWindow(window_) != FALSE; }

    std::wstring Text(int id) const;
    void SetText(int id, const std::wstring& text) const;
    void Click(int id) const;
    void Close() const;

    // As a user sees the controls: by kind and caption. Type replaces the text box's text
    // key by key; Press throws when there is no such button, as Type does without a text box.
    std::wstring TextBox() const;
    void Type(const std::wstring& text) const;
    enum class Button { OK, Cancel };
    void Press(Button button) const;
    // As a user choosing a folder with the mouse: picks `drive` ("C:") in the drive selector,
    // then opens each of `folders` in turn in the directory list, waiting each time until the
    // text box shows the path reached. False when a step does not come about within seconds.
    bool ChooseInTheLists(const std::wstring& drive,
                          const std::vector<std::wstring>& folders) const;

    // As the keyboard would: through the dialog's message loop, to the given control.
    void PostKey(int id, UINT virtualKey) const;
    void PostKey(HWND control, UINT virtualKey) const;
    void PostChar(int id, wchar_t character) const;
    // Returns once everything posted so far has been handled (false after 5 s).
    bool Settle() const;

    HWND Focus() const;
    std::vector<std::wstring> ListItems(int id) const;
    int ListSelection(int id) const;
    std::wstring ComboText(int id) const;
    // Selects an item of the list as a click would, then opens it as a double click does.
    void DoubleClickListItem(int id, int index) const;

    // Dialog boxes of this process (class #32770) that are showing; each found is answered.
    std::vector<std::wstring> AnswerBoxes() const;

  private:
    HWND window_;
    DWORD thread_;
};

// The dialog window of this process, or null.
HWND FindPartsDialog();

class DialogDriver {
  public:
    using Script = std::function<void(DialogHandle&)>;
    using Button = DialogHandle::Button;

    // Starts at once: waits for the dialog to show with the focus on a control of its own
    // (and, with `answerOnce`, until that holds too: asked on the helper's thread, as a user
    // who reads what came up meanwhile), runs the script, and makes sure the dialog closes
    // afterwards, so that no test hangs in its modal loop.
    explicit DialogDriver(Script script, std::function<bool()> answerOnce = {});
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;
    ~DialogDriver();

    // The script of a user who does `meanwhile` with the dialog open, types `typed` over the
    // text box's text (when given) and presses `button`; `textAtAnswer`, when given, receives
    // the text box's text just before the button is pressed.
    static Script Answer(std::optional<std::wstring> typed, Button button, Script meanwhile = {},
                         std::wstring* textAtAnswer = nullptr);

    // Joins the helper once the dialog has come and gone, or after 10 s without it; returns
    // what went wrong on it ("" when nothing did), a dialog that never came included.
    std::string Finish();
    // For a call that may or may not show the dialog, once it has returned: ends the helper
    // at once; a dialog that did not come is no problem.
    std::string Stop();
    // Whether the dialog came and the script ran.
    bool Answered() const { return answered_; }
    HWND Window() const { return window_; }

  private:
    void Run(const Script& script, const std::function<bool()>& answerOnce);

    DWORD dialogThread_;
    HWND window_ = nullptr;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> answered_{false};
    std::string problems_;
    std::thread thread_;
};

}  // namespace brevon::testing

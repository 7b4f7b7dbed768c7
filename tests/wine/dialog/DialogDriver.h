#pragma once
// Drives the part-directory dialog through its controls from a helper thread, while the
// test's thread sits in ShowModal. Nothing here asserts: the script records what it sees and
// the test checks it once ShowModal has returned, on its own thread.
//
//   std::wstring text;
//   DialogDriver driver([&](DialogHandle& dialog) {
//       text = dialog.Text(kTxtPartPath);
//       dialog.Click(kOKButton);
//   });
//   dialog.ShowModal();
//   EXPECT_EQ(driver.Finish(), "");
#include <windows.h>

#include <functional>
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

class DialogDriver {
  public:
    using Script = std::function<void(DialogHandle&)>;

    // Starts at once: waits for the dialog to show with the focus on a control of its own,
    // runs the script, and makes sure the dialog closes afterwards, so that no test hangs in
    // ShowModal.
    explicit DialogDriver(Script script);
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;
    ~DialogDriver();

    // Joins the helper; returns what went wrong on it ("" when nothing did).
    std::string Finish();
    HWND Window() const { return window_; }

  private:
    void Run(Script script);

    DWORD dialogThread_;
    HWND window_ = nullptr;
    std::string problems_;
    std::thread thread_;
};

}  // namespace brevon::testing

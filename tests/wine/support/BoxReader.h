#pragma once
// Reads a message box of this process as a user sees it: its title, its text, its icon and
// its buttons. Without sending it a message where that can be helped, so that a busy box
// cannot hold the reader up. Used by the tests' box answerer and by the demo's window watcher.
#include <windows.h>

#include <string>
#include <vector>

namespace brevon::testing {

enum class BoxIcon { None, Information, Exclamation, Error, Question, Other };

// "information", "exclamation", ...; "none" for no icon.
const char* NameOf(BoxIcon icon);

struct BoxContents {
    std::wstring title;
    std::wstring text;
    BoxIcon icon = BoxIcon::None;
    std::vector<int> buttons;  // control ids of its visible buttons, in window order
    HWND owner = nullptr;
};

BoxContents ReadBox(HWND box);

// The window's class name ("#32770" for a dialog box, and so for a message box).
std::wstring ClassOf(HWND window);
// The text the window keeps, read without a message.
std::wstring StoredText(HWND window);
// A control's text as WM_GETTEXT gives it; empty when the control does not answer within a
// second.
std::wstring ControlText(HWND control);

// This process's visible top-level windows, in z-order; only dialog boxes when `boxesOnly`.
std::vector<HWND> VisibleWindows(bool boxesOnly);

}  // namespace brevon::testing

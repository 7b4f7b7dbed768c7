#include "tests/wine/faults/UserAtDialog.h"

#include <chrono>

namespace brevon::faults {
namespace {

constexpr wchar_t kCaption[] = L"Brevon Parts Directory";

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Sleep(5);
    }
    return true;
}

std::wstring TextOf(HWND control) {
    const auto length = SendMessageW(control, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = SendMessageW(control, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                     reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

bool StartsWithInsensitive(const std::wstring& text, const std::wstring& start) {
    return text.size() >= start.size() &&
           CompareStringOrdinal(text.c_str(), static_cast<int>(start.size()), start.c_str(),
                                static_cast<int>(start.size()), TRUE) == CSTR_EQUAL;
}

// The index of the first item that starts with `start` (or, when `inside`, holds it).
LRESULT FindItem(HWND control, bool combo, const std::wstring& start, bool inside) {
    const UINT countMessage = combo ? CB_GETCOUNT : LB_GETCOUNT;
    const UINT lengthMessage = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
    const UINT textMessage = combo ? CB_GETLBTEXT : LB_GETTEXT;
    const auto count = SendMessageW(control, countMessage, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto length = SendMessageW(control, lengthMessage, static_cast<WPARAM>(i), 0);
        std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(control, textMessage, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(item.data()));
        item.resize(static_cast<std::size_t>(length));
        if (inside ? item.find(start) != std::wstring::npos : StartsWithInsensitive(item, start)) {
            return i;
        }
    }
    return -1;
}

// Tells the dialog of a user's choice in one of its controls, as the control itself does.
void Notify(HWND dialog, HWND control, WORD code) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                 reinterpret_cast<LPARAM>(control));
}

}  // namespace

bool ChooseInTheLists(HWND dialog, const std::wstring& drive,
                      const std::vector<std::wstring>& folders) {
    const HWND drives = FindWindowExW(dialog, nullptr, L"ComboBox", nullptr);
    const HWND list = FindWindowExW(dialog, nullptr, L"ListBox", nullptr);
    const HWND textBox = FindWindowExW(dialog, nullptr, L"Edit", nullptr);
    if (!drives || !list || !textBox) return false;
    const LRESULT driveItem = FindItem(drives, true, drive, false);
    if (driveItem < 0) return false;
    SendMessageW(drives, CB_SETCURSEL, static_cast<WPARAM>(driveItem), 0);
    Notify(dialog, drives, CBN_SELCHANGE);
    std::wstring path = drive + L"\\";
    if (!WaitUntil([&] { return TextOf(textBox) == path; }, std::chrono::seconds(5))) {
        return false;
    }
    for (const std::wstring& folder : folders) {
        const LRESULT item = FindItem(list, false, folder, true);
        if (item < 0) return false;
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
        Notify(dialog, list, LBN_DBLCLK);
        path += (path.ends_with(L'\\') ? L"" : L"\\") + folder;
        if (!WaitUntil(
                [&] {
                    return StartsWithInsensitive(TextOf(textBox), path) &&
                           TextOf(textBox).size() == path.size();
                },
                std::chrono::seconds(5))) {
            return false;
        }
    }
    return true;
}

HWND FindPartsDialog() {
    const HWND window = FindWindowW(nullptr, kCaption);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return window && process == GetCurrentProcessId() ? window : nullptr;
}

UserAtDialog::UserAtDialog(std::wstring typed, Button button, Meanwhile meanwhile)
    : dialogThread_(GetCurrentThreadId()),
      thread_([this, typed = std::move(typed), button, meanwhile = std::move(meanwhile)] {
          Run(typed, button, meanwhile);
      }) {}

UserAtDialog::~UserAtDialog() {
    Stop();
}

std::string UserAtDialog::Stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    return problems_;
}

void UserAtDialog::Run(std::wstring typed, Button button, Meanwhile meanwhile) {
    HWND dialog = nullptr;
    // Shown, and ready for the keyboard: the focus is on one of its controls.
    const auto ready = [&] {
        dialog = FindPartsDialog();
        if (!dialog || !IsWindowVisible(dialog)) return false;
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(dialogThread_, &info) && info.hwndFocus &&
               IsChild(dialog, info.hwndFocus);
    };
    while (!ready()) {
        if (stopping_) return;
        Sleep(5);
    }
    if (meanwhile) meanwhile(dialog);

    if (const HWND textBox = FindWindowExW(dialog, nullptr, L"Edit", nullptr)) {
        // Sent, not posted: each key is handled before the next one goes.
        SendMessageW(textBox, EM_SETSEL, 0, -1);
        for (const wchar_t key : typed) SendMessageW(textBox, WM_CHAR, key, 1);
    } else {
        problems_ += "the dialog has no text box; ";
    }
    const HWND pressed =
        FindWindowExW(dialog, nullptr, L"Button", button == Button::OK ? L"OK" : L"Cancel");
    if (pressed) {
        SendMessageW(pressed, BM_CLICK, 0, 0);
    } else {
        problems_ += "the dialog has no such button; ";
    }
    if (!WaitUntil([&] { return !IsWindow(dialog); }, std::chrono::seconds(5))) {
        problems_ += "the dialog was still open after the button; ";
        PostMessageW(dialog, WM_CLOSE, 0, 0);
        if (!WaitUntil([&] { return !IsWindow(dialog); }, std::chrono::seconds(5))) {
            PostThreadMessageW(dialogThread_, WM_QUIT, 0, 0);
        }
    }
    answered_ = true;
}

}  // namespace brevon::faults

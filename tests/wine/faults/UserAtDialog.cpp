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

}  // namespace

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
    if (meanwhile) meanwhile();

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

#include "DialogAnswerer.h"

#include <chrono>
#include <utility>

namespace brevon::integration {
namespace {

constexpr wchar_t kCaption[] = L"Brevon Parts Directory";

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Sleep(10);
    }
    return true;
}

HWND FindDialog() {
    const HWND window = FindWindowW(nullptr, kCaption);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return window && process == GetCurrentProcessId() ? window : nullptr;
}

std::wstring TextOf(HWND control) {
    const auto length = SendMessageW(control, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = SendMessageW(control, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                     reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

}  // namespace

DialogAnswerer::DialogAnswerer(std::optional<std::wstring> typed, Button button,
                               std::function<bool()> answerOnce)
    : dialogThread_(GetCurrentThreadId()),
      thread_([this, typed, button, answerOnce = std::move(answerOnce)] {
          Run(typed, button, answerOnce);
      }) {}

DialogAnswerer::~DialogAnswerer() {
    if (thread_.joinable()) thread_.join();
}

std::string DialogAnswerer::Finish() {
    if (thread_.joinable()) thread_.join();
    return problems_;
}

void DialogAnswerer::Run(std::optional<std::wstring> typed, Button button,
                         std::function<bool()> answerOnce) {
    HWND dialog = nullptr;
    // Shown, and ready for the keyboard: the focus is on one of its controls.
    const bool ready = WaitUntil(
        [&] {
            dialog = FindDialog();
            if (!dialog || !IsWindowVisible(dialog)) return false;
            if (answerOnce && !answerOnce()) return false;
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            return GetGUIThreadInfo(dialogThread_, &info) && info.hwndFocus &&
                   IsChild(dialog, info.hwndFocus);
        },
        std::chrono::seconds(10));
    if (!ready) {
        problems_ += answerOnce && !answerOnce() ? "what the dialog was to wait for did not come; "
                                                 : "the dialog did not show, or took no focus; ";
        if (dialog) PostMessageW(dialog, WM_CLOSE, 0, 0);
        return;
    }

    const HWND textBox = FindWindowExW(dialog, nullptr, L"Edit", nullptr);
    if (typed) {
        if (!textBox) {
            problems_ += "the dialog has no text box; ";
        } else {
            // Sent, not posted: each key is handled before the next one goes.
            SendMessageW(textBox, EM_SETSEL, 0, -1);
            for (const wchar_t key : *typed) SendMessageW(textBox, WM_CHAR, key, 1);
        }
    }
    if (textBox) textAtAnswer_ = TextOf(textBox);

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
}

}  // namespace brevon::integration

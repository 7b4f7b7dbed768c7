#include "DialogDriver.h"

#include <chrono>
#include <exception>

#include "settings/win32/AppSettingsWindow.h"
#include "tests/wine/support/BoxReader.h"

namespace brevon::testing {
namespace {

using Clock = std::chrono::steady_clock;

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() > end) return false;
        Sleep(10);
    }
    return true;
}

}  // namespace

std::wstring DialogHandle::Text(int id) const {
    HWND item = Item(id);
    const auto length = SendMessageW(item, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = SendMessageW(item, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                     reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

void DialogHandle::SetText(int id, const std::wstring& text) const {
    SendMessageW(Item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void DialogHandle::Click(int id) const {
    SendMessageW(Item(id), BM_CLICK, 0, 0);
}

void DialogHandle::Close() const {
    SendMessageW(window_, WM_CLOSE, 0, 0);
}

void DialogHandle::PostKey(int id, UINT virtualKey) const {
    PostKey(Item(id), virtualKey);
}

void DialogHandle::PostKey(HWND control, UINT virtualKey) const {
    const UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    const auto down = static_cast<LPARAM>(1u | (scan << 16));
    const auto up = static_cast<LPARAM>(1u | (scan << 16) | (1u << 30) | (1u << 31));
    PostMessageW(control, WM_KEYDOWN, virtualKey, down);
    PostMessageW(control, WM_KEYUP, virtualKey, up);
}

void DialogHandle::PostChar(int id, wchar_t character) const {
    PostMessageW(Item(id), WM_CHAR, character, 1);
}

bool DialogHandle::Settle() const {
    // Posted messages are handled in order: once a limit posted last has been set, all
    // that came before it has been handled too.
    static UINT marker = 100000;
    const UINT mine = ++marker;
    HWND edit = Item(win32::kTxtPartPath);
    if (!PostMessageW(edit, EM_SETLIMITTEXT, mine, 0)) return false;
    return WaitUntil(
        [&] {
            return !IsWindow(window_) ||
                   static_cast<UINT>(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0)) == mine;
        },
        std::chrono::seconds(5));
}

HWND DialogHandle::Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread_, &info) ? info.hwndFocus : nullptr;
}

std::vector<std::wstring> DialogHandle::ListItems(int id) const {
    HWND list = Item(id);
    std::vector<std::wstring> items;
    const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        items.push_back(text);
    }
    return items;
}

int DialogHandle::ListSelection(int id) const {
    return static_cast<int>(SendMessageW(Item(id), LB_GETCURSEL, 0, 0));
}

std::wstring DialogHandle::ComboText(int id) const {
    HWND combo = Item(id);
    const auto index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) return L"<none>";
    const auto length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void DialogHandle::DoubleClickListItem(int id, int index) const {
    HWND list = Item(id);
    SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    RECT item{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    const LPARAM point = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageW(list, WM_LBUTTONUP, 0, point);
    PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
    PostMessageW(list, WM_LBUTTONUP, 0, point);
}

std::vector<std::wstring> DialogHandle::AnswerBoxes() const {
    std::vector<std::wstring> titles;
    for (HWND box : VisibleWindows(true)) {
        titles.push_back(StoredText(box));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    return titles;
}

DialogDriver::DialogDriver(Script script)
    : dialogThread_(GetCurrentThreadId()), thread_([this, script] { Run(script); }) {}

DialogDriver::~DialogDriver() {
    if (thread_.joinable()) thread_.join();
}

std::string DialogDriver::Finish() {
    if (thread_.joinable()) thread_.join();
    return problems_;
}

void DialogDriver::Run(Script script) {
    // Shown, and ready for the keyboard: the focus is on one of its controls.
    const bool shown = WaitUntil(
        [&] {
            window_ = FindWindowW(win32::kAppSettingsWindowClass, win32::kAppSettingsCaption);
            if (!window_ || !IsWindowVisible(window_)) return false;
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            return GetGUIThreadInfo(dialogThread_, &info) && info.hwndFocus &&
                   IsChild(window_, info.hwndFocus);
        },
        std::chrono::seconds(10));
    if (!shown) {
        problems_ += "the dialog did not show, or took no focus; ";
        // Whatever state it is in, the showing thread must get out of its loop.
        if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
        return;
    }
    DialogHandle dialog(window_, dialogThread_);
    try {
        script(dialog);
    } catch (const std::exception& failure) {
        problems_ += std::string("the script failed: ") + failure.what() + "; ";
    } catch (...) {
        problems_ += "the script failed; ";
    }
    if (!WaitUntil([&] { return !dialog.IsOpen(); }, std::chrono::seconds(5))) {
        problems_ += "the dialog was still open after the script; ";
        dialog.AnswerBoxes();
        PostMessageW(window_, WM_CLOSE, 0, 0);
        if (!WaitUntil([&] { return !dialog.IsOpen(); }, std::chrono::seconds(5))) {
            PostThreadMessageW(dialogThread_, WM_QUIT, 0, 0);
        }
    }
}

}  // namespace brevon::testing

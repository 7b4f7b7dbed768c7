#include "tests/wine/support/DialogDriver.h"

#include <chrono>
#include <exception>
#include <stdexcept>
#include <utility>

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
        Sleep(5);
    }
    return true;
}

bool StartsWithInsensitive(const std::wstring& text, const std::wstring& start) {
    return text.size() >= start.size() &&
           CompareStringOrdinal(text.c_str(), static_cast<int>(start.size()), start.c_str(),
                                static_cast<int>(start.size()), TRUE) == CSTR_EQUAL;
}

std::wstring TextOf(HWND control) {
    const auto length = SendMessageW(control, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = SendMessageW(control, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                     reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

// The texts of a list box's items, or of a combo box's.
std::vector<std::wstring> ItemsOf(HWND control, bool combo) {
    const UINT countMessage = combo ? CB_GETCOUNT : LB_GETCOUNT;
    const UINT lengthMessage = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
    const UINT textMessage = combo ? CB_GETLBTEXT : LB_GETTEXT;
    std::vector<std::wstring> items;
    const auto count = SendMessageW(control, countMessage, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto length = SendMessageW(control, lengthMessage, static_cast<WPARAM>(i), 0);
        std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(control, textMessage, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(item.data()));
        item.resize(static_cast<std::size_t>(length));
        items.push_back(std::move(item));
    }
    return items;
}

// The index of the first item that starts with `start` (or, when `inside`, holds it).
LRESULT FindItem(HWND control, bool combo, const std::wstring& start, bool inside) {
    const std::vector<std::wstring> items = ItemsOf(control, combo);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (inside ? items[i].find(start) != std::wstring::npos
                   : StartsWithInsensitive(items[i], start)) {
            return static_cast<LRESULT>(i);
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

HWND FindPartsDialog() {
    const HWND window = FindWindowW(win32::kAppSettingsWindowClass, win32::kAppSettingsCaption);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return window && process == GetCurrentProcessId() ? window : nullptr;
}

std::wstring DialogHandle::Text(int id) const {
    return TextOf(Item(id));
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

std::wstring DialogHandle::TextBox() const {
    return TextOf(FindWindowExW(window_, nullptr, L"Edit", nullptr));
}

void DialogHandle::Type(const std::wstring& text) const {
    const HWND textBox = FindWindowExW(window_, nullptr, L"Edit", nullptr);
    if (!textBox) throw std::runtime_error("the dialog has no text box");
    // Sent, not posted: each key is handled before the next one goes.
    SendMessageW(textBox, EM_SETSEL, 0, -1);
    for (const wchar_t key : text) SendMessageW(textBox, WM_CHAR, key, 1);
}

void DialogHandle::Press(Button button) const {
    const HWND pressed =
        FindWindowExW(window_, nullptr, L"Button", button == Button::OK ? L"OK" : L"Cancel");
    if (!pressed) throw std::runtime_error("the dialog has no such button");
    SendMessageW(pressed, BM_CLICK, 0, 0);
}

bool DialogHandle::ChooseInTheLists(const std::wstring& drive,
                                    const std::vector<std::wstring>& folders) const {
    const HWND drives = FindWindowExW(window_, nullptr, L"ComboBox", nullptr);
    const HWND list = FindWindowExW(window_, nullptr, L"ListBox", nullptr);
    const HWND textBox = FindWindowExW(window_, nullptr, L"Edit", nullptr);
    if (!drives || !list || !textBox) return false;
    const LRESULT driveItem = FindItem(drives, true, drive, false);
    if (driveItem < 0) return false;
    SendMessageW(drives, CB_SETCURSEL, static_cast<WPARAM>(driveItem), 0);
    Notify(window_, drives, CBN_SELCHANGE);
    std::wstring path = drive + L"\\";
    if (!WaitUntil([&] { return TextOf(textBox) == path; }, std::chrono::seconds(5))) {
        return false;
    }
    for (const std::wstring& folder : folders) {
        const LRESULT item = FindItem(list, false, folder, true);
        if (item < 0) return false;
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
        Notify(window_, list, LBN_DBLCLK);
        path += (path.ends_with(L'\\') ? L"" : L"\\") + folder;
        if (!WaitUntil(
                [&] {
                    const std::wstring shown = TextOf(textBox);
                    return StartsWithInsensitive(shown, path) && shown.size() == path.size();
                },
                std::chrono::seconds(5))) {
            return false;
        }
    }
    return true;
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
    const HWND edit = FindWindowExW(window_, nullptr, L"Edit", nullptr);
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
    return ItemsOf(Item(id), false);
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

DialogDriver::DialogDriver(Script script, std::function<bool()> answerOnce)
    : dialogThread_(GetCurrentThreadId()),
      thread_([this, script = std::move(script), answerOnce = std::move(answerOnce)] {
          Run(script, answerOnce);
      }) {}

DialogDriver::~DialogDriver() {
    Stop();
}

DialogDriver::Script DialogDriver::Answer(std::optional<std::wstring> typed, Button button,
                                          Script meanwhile, std::wstring* textAtAnswer) {
    return [typed = std::move(typed), button, meanwhile = std::move(meanwhile),
            textAtAnswer](DialogHandle& dialog) {
        if (meanwhile) meanwhile(dialog);
        if (typed) dialog.Type(*typed);
        if (textAtAnswer) *textAtAnswer = dialog.TextBox();
        dialog.Press(button);
    };
}

std::string DialogDriver::Finish() {
    if (thread_.joinable()) thread_.join();
    return problems_;
}

std::string DialogDriver::Stop() {
    stopping_ = true;
    return Finish();
}

void DialogDriver::Run(const Script& script, const std::function<bool()>& answerOnce) {
    // Shown, and ready for the keyboard: the focus is on one of its controls.
    const bool shown = WaitUntil(
        [&] {
            if (stopping_) return true;
            window_ = FindPartsDialog();
            if (!window_ || !IsWindowVisible(window_)) return false;
            if (answerOnce && !answerOnce()) return false;
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            return GetGUIThreadInfo(dialogThread_, &info) && info.hwndFocus &&
                   IsChild(window_, info.hwndFocus);
        },
        std::chrono::seconds(10));
    if (stopping_) return;
    if (!shown) {
        problems_ += answerOnce && window_ && !answerOnce()
                         ? "what the dialog was to wait for did not come; "
                         : "the dialog did not show, or took no focus; ";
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
    answered_ = true;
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

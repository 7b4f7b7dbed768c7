#include "tools/soak/BoxHook.h"

#include <algorithm>
#include <utility>

namespace brevon::soak {
namespace {

BoxHook* current = nullptr;

constexpr int kBoxTextId = 0xFFFF;  // the static control that holds a message box's text

bool IsMessageBox(HWND window) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    return std::wstring(name) == L"#32770" && GetDlgItem(window, kBoxTextId);
}

std::wstring TextOf(HWND control) {
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
    return text;
}

}  // namespace

BoxHook::BoxHook(std::vector<std::wstring> expected) : expected_(std::move(expected)) {
    current = this;
    hook_ = SetWindowsHookExW(WH_CBT, Watch, nullptr, GetCurrentThreadId());
}

BoxHook::~BoxHook() {
    if (hook_) UnhookWindowsHookEx(hook_);
    current = nullptr;
}

LRESULT CALLBACK BoxHook::Watch(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && current) {
        const auto window = reinterpret_cast<HWND>(wParam);
        if (IsMessageBox(window)) current->Answer(window);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void BoxHook::Answer(HWND box) {
    if (box == last_) return;
    last_ = box;
    const std::wstring text = TextOf(GetDlgItem(box, kBoxTextId));
    if (std::find(expected_.begin(), expected_.end(), text) == expected_.end()) {
        if (unexpected_++ == 0) firstUnexpected_ = text;
    }
    ++answered_;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

}  // namespace brevon::soak

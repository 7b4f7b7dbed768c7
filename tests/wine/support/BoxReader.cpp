#include "tests/wine/support/BoxReader.h"

#include <algorithm>

namespace brevon::testing {
namespace {

constexpr UINT kMessageTimeoutMs = 1000;
constexpr wchar_t kDialogClass[] = L"#32770";

BoxIcon IconOf(HWND iconControl) {
    DWORD_PTR shown = 0;
    if (!SendMessageTimeoutW(iconControl, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs,
                             &shown) ||
        !shown) {
        return BoxIcon::None;
    }
    const auto icon = reinterpret_cast<HICON>(shown);
    // The box shows the shared system icons; LoadIcon hands out the same handles.
    const struct {
        LPCWSTR id;
        BoxIcon icon;
    } kKnown[] = {{IDI_ASTERISK, BoxIcon::Information},
                  {IDI_EXCLAMATION, BoxIcon::Exclamation},
                  {IDI_HAND, BoxIcon::Error},
                  {IDI_QUESTION, BoxIcon::Question}};
    for (const auto& known : kKnown) {
        if (LoadIconW(nullptr, known.id) == icon) return known.icon;
    }
    return BoxIcon::Other;
}

struct Reading {
    BoxContents* box;
    bool textFound = false;
};

BOOL CALLBACK ReadControl(HWND control, LPARAM context) {
    auto& reading = *reinterpret_cast<Reading*>(context);
    if (!IsWindowVisible(control)) return TRUE;
    const std::wstring kind = ClassOf(control);
    if (_wcsicmp(kind.c_str(), L"Button") == 0) {
        reading.box->buttons.push_back(GetDlgCtrlID(control));
    } else if (_wcsicmp(kind.c_str(), L"Static") == 0) {
        const auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
        if ((style & SS_TYPEMASK) == SS_ICON) {
            reading.box->icon = IconOf(control);
        } else if (!reading.textFound) {
            reading.box->text = StoredText(control);
            reading.textFound = true;
        }
    }
    return TRUE;
}

struct Search {
    DWORD process;
    bool boxesOnly;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<Search*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search.process && IsWindowVisible(window) &&
        (!search.boxesOnly || ClassOf(window) == kDialogClass)) {
        search.found.push_back(window);
    }
    return TRUE;
}

}  // namespace

const char* NameOf(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::None:
            return "none";
        case BoxIcon::Information:
            return "information";
        case BoxIcon::Exclamation:
            return "exclamation";
        case BoxIcon::Error:
            return "error";
        case BoxIcon::Question:
            return "question";
        case BoxIcon::Other:
            return "other";
    }
    return "?";
}

BoxContents ReadBox(HWND box) {
    BoxContents contents;
    contents.title = StoredText(box);
    contents.owner = GetWindow(box, GW_OWNER);
    Reading reading{&contents};
    EnumChildWindows(box, ReadControl, reinterpret_cast<LPARAM>(&reading));
    return contents;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    const int length = GetClassNameW(window, name, 64);
    return std::wstring(name, static_cast<std::size_t>(std::max(length, 0)));
}

std::wstring StoredText(HWND window) {
    wchar_t text[4096] = {};
    const int length = InternalGetWindowText(window, text, 4096);
    return std::wstring(text, static_cast<std::size_t>(std::max(length, 0)));
}

std::wstring ControlText(HWND control) {
    wchar_t text[1024] = {};
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(control, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text),
                             SMTO_ABORTIFHUNG, kMessageTimeoutMs, &length)) {
        return {};
    }
    return std::wstring(text, std::min<std::size_t>(length, 1023));
}

std::vector<HWND> VisibleWindows(bool boxesOnly) {
    Search search{GetCurrentProcessId(), boxesOnly, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace brevon::testing

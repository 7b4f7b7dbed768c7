#include "tools/demo/WindowWatcher.h"

#include <objbase.h>

#include <algorithm>
#include <chrono>

#include "core/Failure.h"
#include "tools/demo/AddInTexts.h"
#include "tools/demo/HostCallText.h"
#include "tools/demo/WindowPicture.h"

namespace brevon::demo {
namespace {

constexpr auto kSweepInterval = std::chrono::milliseconds(20);
constexpr DWORD kPaintWait = 500;  // a new window's first paint, before its picture
constexpr UINT kSendTimeout = 1000;

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    const int length = GetClassNameW(window, name, 64);
    return std::wstring(name, static_cast<size_t>(std::max(length, 0)));
}

// The stored text, read without a message, so that a busy window cannot hold us up.
std::wstring StoredText(HWND window) {
    wchar_t text[4096] = {};
    const int length = InternalGetWindowText(window, text, 4096);
    return std::wstring(text, static_cast<size_t>(std::max(length, 0)));
}

std::wstring ControlText(HWND control) {
    wchar_t text[1024] = {};
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(control, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text),
                             SMTO_ABORTIFHUNG, kSendTimeout, &length)) {
        return {};
    }
    return std::wstring(text, std::min<size_t>(length, 1023));
}

const wchar_t* IconName(HWND iconControl) {
    DWORD_PTR shown = 0;
    if (!SendMessageTimeoutW(iconControl, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kSendTimeout,
                             &shown) ||
        !shown) {
        return L"no icon";
    }
    // The box shows the shared system icons; LoadIcon hands out the same handles.
    const struct {
        LPCWSTR id;
        const wchar_t* name;
    } kKnown[] = {{IDI_ASTERISK, L"information icon"},
                  {IDI_EXCLAMATION, L"exclamation icon"},
                  {IDI_HAND, L"error icon"},
                  {IDI_QUESTION, L"question icon"}};
    for (const auto& known : kKnown) {
        if (LoadIconW(nullptr, known.id) == reinterpret_cast<HICON>(shown)) return known.name;
    }
    return L"other icon";
}

struct BoxParts {
    std::wstring text;
    std::wstring icon = L"no icon";
    bool textFound = false;
};

BOOL CALLBACK ReadBoxControl(HWND control, LPARAM context) {
    auto& parts = *reinterpret_cast<BoxParts*>(context);
    if (!IsWindowVisible(control) || _wcsicmp(ClassOf(control).c_str(), L"Static") != 0) {
        return TRUE;
    }
    const auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    if ((style & SS_TYPEMASK) == SS_ICON) {
        parts.icon = IconName(control);
    } else if (!parts.textFound) {
        parts.text = StoredText(control);
        parts.textFound = true;
    }
    return TRUE;
}

struct DialogParts {
    HWND edit = nullptr;
    HWND ok = nullptr;
};

BOOL CALLBACK ReadDialogControl(HWND control, LPARAM context) {
    auto& parts = *reinterpret_cast<DialogParts*>(context);
    const std::wstring kind = ClassOf(control);
    if (!parts.edit && _wcsicmp(kind.c_str(), L"Edit") == 0) parts.edit = control;
    if (!parts.ok && _wcsicmp(kind.c_str(), L"Button") == 0 && StoredText(control) == L"OK") {
        parts.ok = control;
    }
    return TRUE;
}

std::wstring PictureNameOf(const std::wstring& title, const std::wstring& text) {
    if (title == kWarningTitle) return L"alignment-warning";
    if (text == kMissingDirectoryText) return L"missing-parts-directory";
    if (text == kMissingRegistryEntryText) return L"missing-registry-entry";
    if (text.starts_with(kMissingDocumentText)) return L"missing-part-document";
    return L"other-box";
}

struct Search {
    DWORD process;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<Search*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search.process && IsWindowVisible(window)) search.found.push_back(window);
    return TRUE;
}

}  // namespace

WindowWatcher::WindowWatcher(Transcript& transcript, Journal& journal, WindowWatcherOptions options)
    : transcript_(transcript), journal_(journal), options_(std::move(options)) {
    thread_ = std::thread([this] { Run(); });
}

WindowWatcher::~WindowWatcher() {
    stopping_ = true;
    thread_.join();
}

void WindowWatcher::Run() {
    // For the pictures' encoder.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    while (!stopping_) {
        try {
            Sweep();
        } catch (...) {
            transcript_.Write(Source::Demo, L"the window watcher failed with " +
                                                StatusText(StatusOfCurrentException()));
        }
        std::this_thread::sleep_for(kSweepInterval);
    }
    if (SUCCEEDED(com)) CoUninitialize();
}

void WindowWatcher::Sweep() {
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (IsWindow(it->window) && IsWindowVisible(it->window)) {
            if (it->edit) it->lastText = ControlText(it->edit);
            ++it;
            continue;
        }
        Gone(*it);
        it = shown_.erase(it);
    }
    Search search{GetCurrentProcessId(), {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    for (HWND window : search.found) {
        const bool known = std::any_of(shown_.begin(), shown_.end(), [window](const Shown& shown) {
            return shown.window == window;
        });
        if (known) continue;
        if (ClassOf(window) == L"#32770") {
            OnBox(window);
        } else if (StoredText(window) == kDialogCaption) {
            OnDialog(window);
        }
    }
}

void WindowWatcher::OnBox(HWND window) {
    const std::wstring title = StoredText(window);
    BoxParts parts;
    EnumChildWindows(window, ReadBoxControl, reinterpret_cast<LPARAM>(&parts));
    shown_.push_back({window, false, title, nullptr, {}});
    journal_.Add({Sighting::Kind::Box, parts.text, title, parts.icon});
    const std::wstring picture = PictureName(PictureNameOf(title, parts.text));
    transcript_.Write(
        Source::Box,
        Quoted(title) + L" with " + parts.icon + L": " + Quoted(parts.text) +
            (options_.answer ? L" -- OK pressed" : L" -- waiting for you to press OK") +
            (picture.empty() ? L"" : L" [" + picture + L"]"));
    if (!picture.empty()) TakePicture(window, picture);
    if (!options_.answer) return;
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
}

void WindowWatcher::OnDialog(HWND window) {
    DialogParts parts;
    EnumChildWindows(window, ReadDialogControl, reinterpret_cast<LPARAM>(&parts));
    const std::wstring shownText = parts.edit ? ControlText(parts.edit) : std::wstring();
    const std::wstring seen =
        Quoted(kDialogCaption) + L" shown, Part Folder Path " + Quoted(shownText);
    shown_.push_back({window, true, kDialogCaption, parts.edit, shownText});
    const std::wstring picture = PictureName(L"parts-directory-dialog");
    const std::wstring note = picture.empty() ? L"" : L" [" + picture + L"]";
    if (!options_.answer) {
        journal_.Add({Sighting::Kind::Dialog, {}, kDialogCaption, {}});
        transcript_.Write(Source::Dialog,
                          seen + L" -- choose the parts folder and press OK" + note);
        if (!picture.empty()) TakePicture(window, picture);
        return;
    }
    if (!parts.edit || !parts.ok) {
        journal_.Add({Sighting::Kind::Dialog, {}, kDialogCaption, {}});
        transcript_.Write(Source::Dialog, seen + L" without a text box and an OK button: closed");
        PostMessageW(window, WM_CLOSE, 0, 0);
        return;
    }
    // Typed in as the user would; the picture shows it before OK.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(parts.edit, WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(options_.folderToChoose.c_str()), SMTO_ABORTIFHUNG,
                        kSendTimeout, &ignored);
    const std::wstring typed = ControlText(parts.edit);
    journal_.Add({Sighting::Kind::Dialog, typed, kDialogCaption, {}});
    transcript_.Write(Source::Dialog, seen + L"; typed " + Quoted(typed) + L", OK pressed" + note);
    if (!picture.empty()) TakePicture(window, picture);
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(parts.ok), BN_CLICKED),
                 reinterpret_cast<LPARAM>(parts.ok));
}

void WindowWatcher::Gone(const Shown& shown) {
    if (options_.answer) return;
    if (shown.dialog) {
        transcript_.Write(
            Source::Dialog,
            Quoted(shown.title) + L" closed; its Part Folder Path read " + Quoted(shown.lastText));
    } else {
        transcript_.Write(Source::Box, Quoted(shown.title) + L" closed");
    }
}

std::wstring WindowWatcher::PictureName(const std::wstring& kind) {
    if (options_.picturesFolder.empty() || !pictured_.insert(kind).second) return {};
    return kind + L".png";
}

void WindowWatcher::TakePicture(HWND window, const std::wstring& file) {
    Sleep(kPaintWait);
    try {
        SaveWindowPicture(window, options_.picturesFolder + L"\\" + file);
    } catch (...) {
        transcript_.Write(Source::Demo,
                          L"no picture " + file + L": " + StatusText(StatusOfCurrentException()));
    }
}

}  // namespace brevon::demo

#include "tools/demo/WindowWatcher.h"

#include <objbase.h>

#include <algorithm>
#include <chrono>

#include "core/Failure.h"
#include "tests/wine/support/BoxReader.h"
#include "tools/demo/AddInTexts.h"
#include "tools/demo/HostCallText.h"
#include "tools/demo/WindowPicture.h"

namespace brevon::demo {
namespace {

using testing::ClassOf;
using testing::ControlText;
using testing::Sighting;
using testing::StoredText;

constexpr auto kSweepInterval = std::chrono::milliseconds(20);
constexpr DWORD kPaintWait = 500;  // a new window's first paint, before its picture
constexpr UINT kSendTimeout = 1000;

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

}  // namespace

WindowWatcher::WindowWatcher(Transcript& transcript, testing::Journal& journal,
                             WindowWatcherOptions options)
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
    for (HWND window : testing::VisibleWindows(false)) {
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
    const testing::BoxContents box = testing::ReadBox(window);
    shown_.push_back({window, false, box.title, nullptr, {}});
    journal_.Add({Sighting::Kind::Box, box.text, box.title, box.icon, 0});
    const std::wstring picture = PictureName(PictureNameOf(box.title, box.text));
    transcript_.Write(
        Source::Box,
        Quoted(box.title) + L" with " + IconText(box.icon) + L": " + Quoted(box.text) +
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
        journal_.Add({Sighting::Kind::Dialog, {}, kDialogCaption, testing::BoxIcon::None, 0});
        transcript_.Write(Source::Dialog,
                          seen + L" -- choose the parts folder and press OK" + note);
        if (!picture.empty()) TakePicture(window, picture);
        return;
    }
    if (!parts.edit || !parts.ok) {
        journal_.Add({Sighting::Kind::Dialog, {}, kDialogCaption, testing::BoxIcon::None, 0});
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
    journal_.Add({Sighting::Kind::Dialog, typed, kDialogCaption, testing::BoxIcon::None, 0});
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

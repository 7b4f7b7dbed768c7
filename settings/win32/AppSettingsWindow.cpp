#include "settings/win32/AppSettingsWindow.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <utility>

#include "core/Failure.h"

namespace brevon::win32 {
namespace {

constexpr Status kFailed = static_cast<Status>(0x80004005u);  // E_FAIL: GDI sets no error

[[noreturn]] void FailWithLastError() {
    const DWORD error = GetLastError();
    Fail(error == ERROR_SUCCESS ? kFailed : HRESULT_FROM_WIN32(error));
}

enum class FontKind { Bold, Caption, Plain };

// Positions and sizes in twips, in tab order: the labels come between, taking no focus.
struct ControlLayout {
    int id;
    const wchar_t* windowClass;
    const wchar_t* text;
    DWORD style;
    DWORD exStyle;
    int left, top, width, height;
    FontKind font;
};

constexpr ControlLayout kLayout[] = {
    {kOKButton, L"BUTTON", L"OK", WS_TABSTOP | BS_PUSHBUTTON, 0, 4680, 120, 1215, 375,
     FontKind::Bold},
    {kCancelButton, L"BUTTON", L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, 4680, 600, 1215, 375,
     FontKind::Bold},
    {kLabel1, L"STATIC", L"Part Folder Path", SS_LEFT | SS_NOPREFIX, 0, 180, 2220, 1695, 240,
     FontKind::Caption},
    {kTxtPartPath, L"EDIT", L"", WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 180, 2520,
     5655, 435, FontKind::Plain},
    {kDrive1, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 120, 240, 1635, 315,
     FontKind::Plain},
    {kDir1, L"LISTBOX", L"",
     WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED |
         LBS_HASSTRINGS,
     WS_EX_CLIENTEDGE, 1920, 240, 2595, 1890, FontKind::Plain},
    {kLabel2, L"STATIC", L"Drive", SS_LEFT | SS_NOPREFIX, 0, 120, 60, 465, 195, FontKind::Bold},
    {kLabel3, L"STATIC", L"Directory", SS_LEFT | SS_NOPREFIX, 0, 1920, 60, 780, 195,
     FontKind::Bold},
};

constexpr int kClientWidth = 6030;
constexpr int kClientHeight = 3195;
constexpr int kDropDownItems = 8;

// A fixed dialog frame: no sizing border, no minimise or maximise box.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;

constexpr wchar_t kFontFace[] = L"MS Sans Serif";

// `hundredths` of a point: 825 for 8.25 pt.
HFONT MakeFont(int hundredths, LONG weight, int dpiY) {
    LOGFONTW font{};
    font.lfHeight = -MulDiv(hundredths, dpiY, 7200);
    font.lfWeight = weight;
    font.lfCharSet = ANSI_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
    std::copy(std::begin(kFontFace), std::end(kFontFace), font.lfFaceName);
    HFONT made = CreateFontIndirectW(&font);
    if (!made) Fail(kFailed);
    return made;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The window class, registered while any thread shows the dialog: a DLL's classes outlive
// it unless taken back.
std::mutex classLock;
int classUsers = 0;

// Ends the showing whichever way RunModal leaves: window first, then its class.
class Showing {
  public:
    Showing(HWND& window, HINSTANCE instance, WNDPROC proc) : window_(window), instance_(instance) {
        const std::lock_guard lock(classLock);
        if (classUsers == 0) {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.hInstance = instance;
            windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            windowClass.lpszClassName = kAppSettingsWindowClass;
            windowClass.lpfnWndProc = proc;
            if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
                FailWithLastError();
            }
        }
        ++classUsers;
    }
    ~Showing() {
        if (window_) DestroyWindow(window_);
        const std::lock_guard lock(classLock);
        if (--classUsers == 0) UnregisterClassW(kAppSettingsWindowClass, instance_);
    }
    Showing(const Showing&) = delete;
    Showing& operator=(const Showing&) = delete;

  private:
    HWND& window_;
    HINSTANCE instance_;
};

}  // namespace

AppSettingsWindow::AppSettingsWindow(HINSTANCE instance, SettingsStore& settings,
                                     std::wstring moduleFolder)
    : instance_(instance), presenter_(*this, settings, std::move(moduleFolder)) {}

AppSettingsWindow::~AppSettingsWindow() {
    if (window_) DestroyWindow(window_);
}

void AppSettingsWindow::RunModal() {
    const Showing showing(window_, instance_, &AppSettingsWindow::WindowProc);
    Create();
    if (!closed_) presenter_.Form_Load();
    // A failure while the controls were made has already closed it: nothing to show then.
    if (!closed_) {
        ShowWindow(window_, SW_SHOW);
        SetForegroundWindow(window_);
        SetFocus(Control(kOKButton));
        ShowFocusedButtonAsDefault();
    }

    bool quit = false;
    WPARAM quitCode = 0;
    MSG message{};
    while (!closed_) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) {
            EventFailed(std::make_exception_ptr(Failure(HRESULT_FROM_WIN32(GetLastError()))));
            break;
        }
        if (got == 0) {
            quit = true;
            quitCode = message.wParam;
            break;
        }
        if (IsEnterInDirectoryList(message)) {
            try {
                OpenSelectedFolder();
            } catch (...) {
                EventFailed(std::current_exception());
            }
        } else if (!IsDialogMessageW(window_, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Before the next key: whatever moved the focus (the keyboard, the mouse, the window
        // coming back to the front), Enter must press the button that has it now.
        if (window_ && !closed_) ShowFocusedButtonAsDefault();
    }
    if (window_) DestroyWindow(window_);
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    if (failure_) std::rethrow_exception(failure_);
}

void AppSettingsWindow::Create() {
    if (HDC screen = GetDC(nullptr)) {
        dpiX_ = GetDeviceCaps(screen, LOGPIXELSX);
        dpiY_ = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    boldFont_.Reset(MakeFont(825, FW_BOLD, dpiY_));
    captionFont_.Reset(MakeFont(975, FW_BOLD, dpiY_));
    plainFont_.Reset(MakeFont(825, FW_NORMAL, dpiY_));

    RECT frame{0, 0, PixelsX(kClientWidth), PixelsY(kClientHeight)};
    if (!AdjustWindowRectEx(&frame, kWindowStyle, FALSE, kWindowExStyle)) FailWithLastError();
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int left = work.left + std::max(0L, (work.right - work.left - width) / 2);
    const int top = work.top + std::max(0L, (work.bottom - work.top - height) / 2);

    // No owner: the caller's windows stay enabled.
    if (!CreateWindowExW(kWindowExStyle, kAppSettingsWindowClass, kAppSettingsCaption, kWindowStyle,
                         left, top, width, height, nullptr, nullptr, instance_, this)) {
        FailWithLastError();
    }
    CreateControls();

    // The list starts where the process stands, the selector on that drive.
    std::vector<DirectoryEntry> entries;
    std::wstring start;
    try {
        start = ResolveDirectory(L".");
        entries = ListDirectory(start);
    } catch (const Failure&) {
        entries = PathEntries(start);
    }
    ShowDirectory(start, entries);
    drive_ = DriveLetterOf(start);
    FillDrives();
}

void AppSettingsWindow::CreateControls() {
    for (const auto& layout : kLayout) {
        int height = PixelsY(layout.height);
        if (layout.id == kDrive1) height *= 1 + kDropDownItems;
        HWND control = CreateWindowExW(
            layout.exStyle, layout.windowClass, layout.text, WS_CHILD | WS_VISIBLE | layout.style,
            PixelsX(layout.left), PixelsY(layout.top), PixelsX(layout.width), height, window_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)), instance_, nullptr);
        if (!control) FailWithLastError();
        HFONT font = layout.font == FontKind::Bold      ? boldFont_.Get()
                     : layout.font == FontKind::Caption ? captionFont_.Get()
                                                        : plainFont_.Get();
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }

    // A drop-down list is as high as its font makes it. Its field height counts differently
    // from one platform to another, so it is asked, set and measured until the whole is as
    // high as laid out.
    HWND drives = Control(kDrive1);
    LRESULT field = SendMessageW(drives, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    for (int tries = 0; tries < 4 && field != CB_ERR; ++tries) {
        RECT shown{};
        GetWindowRect(drives, &shown);
        const int difference = PixelsY(315) - (shown.bottom - shown.top);
        if (difference == 0 || field + difference <= 0) break;
        field += difference;
        SendMessageW(drives, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
}

void AppSettingsWindow::FillDrives() {
    drives_ = MachineDrives();
    HWND combo = Control(kDrive1);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const auto& drive : drives_) {
        const LRESULT added =
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(drive.text.c_str()));
        if (added == CB_ERR || added == CB_ERRSPACE) Fail(kOutOfMemory);
    }
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(DriveIndex(drive_)), 0);
}

int AppSettingsWindow::DriveIndex(wchar_t letter) const {
    for (std::size_t i = 0; i < drives_.size(); ++i) {
        if (letter && drives_[i].letter == letter) return static_cast<int>(i);
    }
    return -1;
}

void AppSettingsWindow::ShowDirectory(const std::wstring& directory,
                                      const std::vector<DirectoryEntry>& entries) {
    HWND list = Control(kDir1);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    directory_ = directory;
    entries_ = entries;
    int current = -1;
    for (const auto& entry : entries_) {
        const LRESULT added =
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.name.c_str()));
        if (added == LB_ERR || added == LB_ERRSPACE) Fail(kOutOfMemory);
        if (entry.open) current = static_cast<int>(added);
    }
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(current), 0);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

bool AppSettingsWindow::MoveTo(const std::wstring& path) {
    // Both can fail: nothing changes until both have succeeded.
    const std::wstring resolved = ResolveDirectory(path);
    const std::vector<DirectoryEntry> entries = ListDirectory(resolved);
    const bool changed = !SamePath(resolved, directory_);
    ShowDirectory(resolved, entries);
    return changed;
}

void AppSettingsWindow::SetDrive(const std::wstring& drive) {
    const wchar_t letter = DriveLetterOf(drive);
    if (!letter) return;  // a network folder: there is no drive to show
    int index = DriveIndex(letter);
    if (index < 0) {
        FillDrives();  // it may have come since the list was made
        index = DriveIndex(letter);
    }
    if (index < 0) Fail(HRESULT_FROM_WIN32(ERROR_INVALID_DRIVE));
    SendMessageW(Control(kDrive1), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (letter == drive_) return;
    drive_ = letter;
    presenter_.drive1_Change();
}

std::wstring AppSettingsWindow::Drive() const {
    return drive_ ? std::wstring{drive_, L':'} : std::wstring();
}

void AppSettingsWindow::SetDirectoryPath(const std::wstring& path) {
    if (MoveTo(path)) presenter_.Dir1_Change();
}

std::wstring AppSettingsWindow::DirectoryPath() const {
    return directory_;
}

void AppSettingsWindow::SetPathText(const std::wstring& text) {
    if (!SetWindowTextW(Control(kTxtPartPath), text.c_str())) FailWithLastError();
}

std::wstring AppSettingsWindow::PathText() const {
    HWND edit = Control(kTxtPartPath);
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    return text;
}

void AppSettingsWindow::Close() {
    closed_ = true;
    // Wakes the loop, which may be waiting after a message sent from another thread.
    if (window_) PostMessageW(window_, WM_NULL, 0, 0);
}

void AppSettingsWindow::EventFailed(std::exception_ptr failure) noexcept {
    if (!failure_) failure_ = std::move(failure);
    Close();
}

void AppSettingsWindow::DriveSelected() {
    const LRESULT index = SendMessageW(Control(kDrive1), CB_GETCURSEL, 0, 0);
    if (index < 0 || static_cast<std::size_t>(index) >= drives_.size()) return;
    const wchar_t letter = drives_[static_cast<std::size_t>(index)].letter;
    if (letter == drive_) return;
    drive_ = letter;
    presenter_.drive1_Change();
}

void AppSettingsWindow::OpenSelectedFolder() {
    const LRESULT index = SendMessageW(Control(kDir1), LB_GETCURSEL, 0, 0);
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return;
    const std::wstring path = entries_[static_cast<std::size_t>(index)].path;
    bool changed = false;
    try {
        changed = MoveTo(path);
    } catch (const Failure&) {
        // Gone since it was listed, say: the list itself refuses, as a list box would.
        MessageBeep(MB_ICONWARNING);
        return;
    }
    if (changed) presenter_.Dir1_Change();
}

void AppSettingsWindow::ShowFocusedButtonAsDefault() {
    HWND focus = GetFocus();
    if (focus == shownFocus_) return;
    shownFocus_ = focus;
    // IsDialogMessage presses a focused default push button on Enter; the button draws
    // itself so. Only one at a time, and none while the focus is elsewhere.
    for (const int id : {kOKButton, kCancelButton}) {
        HWND button = Control(id);
        const LONG_PTR type = GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK;
        const LONG_PTR wanted = button == focus ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        if (type != wanted) SendMessageW(button, BM_SETSTYLE, static_cast<WPARAM>(wanted), TRUE);
    }
}

bool AppSettingsWindow::IsEnterInDirectoryList(const MSG& message) const {
    return message.message == WM_KEYDOWN && message.wParam == VK_RETURN && window_ &&
           message.hwnd == Control(kDir1);
}

void AppSettingsWindow::Command(int id, int code) {
    if (closed_) return;  // a click queued behind the one that closed
    switch (id) {
        case kOKButton:
            if (code == BN_CLICKED) presenter_.OKButton_Click();
            break;
        case kCancelButton:
            if (code == BN_CLICKED) presenter_.CancelButton_Click();
            break;
        case kDrive1:
            if (code == CBN_SELCHANGE) DriveSelected();
            if (code == CBN_DROPDOWN) FillDrives();
            break;
        case kDir1:
            if (code == LBN_DBLCLK) OpenSelectedFolder();
            break;
        default:
            // IDOK and IDCANCEL, from Enter and Escape: there is no default or cancel button.
            break;
    }
}

LRESULT CALLBACK AppSettingsWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    auto* self = reinterpret_cast<AppSettingsWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        self = static_cast<AppSettingsWindow*>(
            reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
    }
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    // Nothing may leave a window procedure: a failure ends the showing instead.
    try {
        return self->Handle(message, wParam, lParam);
    } catch (...) {
        self->EventFailed(std::current_exception());
        return 0;
    }
}

LRESULT AppSettingsWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = window_;
    switch (message) {
        case WM_COMMAND:
            Command(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_CLOSE:
            // The close box: as Cancel, but without running its handler.
            Close();
            return 0;
        case WM_ACTIVATE:
            // As a dialog does: focus leaves with the window and comes back to where it was.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(window, focus)) lastFocus_ = focus;
            } else {
                SetFocus(lastFocus_ && IsChild(window, lastFocus_) ? lastFocus_
                                                                   : Control(kOKButton));
            }
            return 0;
        case WM_MEASUREITEM:
            if (wParam == kDir1) {
                MeasureFolderItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
                return TRUE;
            }
            break;
        case WM_DRAWITEM:
            if (wParam == kDir1) {
                DrawFolderItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
                return TRUE;
            }
            break;
        case WM_NCDESTROY:
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            window_ = nullptr;
            closed_ = true;
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void AppSettingsWindow::MeasureFolderItem(MEASUREITEMSTRUCT& item) const {
    int textHeight = PixelsY(195);
    if (HDC dc = GetDC(window_)) {
        const SelectedInto font(dc, plainFont_.Get());
        TEXTMETRICW metrics{};
        if (GetTextMetricsW(dc, &metrics)) textHeight = metrics.tmHeight;
        ReleaseDC(window_, dc);
    }
    item.itemHeight =
        static_cast<UINT>(std::max(textHeight, MulDiv(12, dpiY_, 96)) + MulDiv(3, dpiY_, 96));
}

void AppSettingsWindow::DrawFolderItem(const DRAWITEMSTRUCT& item) const {
    HDC dc = item.hDC;
    RECT row = item.rcItem;
    FillRect(dc, &row, GetSysColorBrush(COLOR_WINDOW));
    if (item.itemID == static_cast<UINT>(-1) || item.itemID >= entries_.size()) {
        if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &row);
        return;
    }
    const DirectoryEntry& entry = entries_[item.itemID];
    const auto scaleX = [this](int pixels) { return MulDiv(pixels, dpiX_, 96); };
    const auto scaleY = [this](int pixels) { return MulDiv(pixels, dpiY_, 96); };

    // A folder: closed below the current one, open on the way down to it.
    const int glyphWidth = scaleX(14);
    const int glyphHeight = scaleY(11);
    const int x = row.left + scaleX(3) + entry.level * scaleX(9);
    const int y = row.top + (row.bottom - row.top - glyphHeight) / 2;
    {
        // The owners outlive the selections, which put the previous objects back first.
        const UniquePen outline(CreatePen(PS_SOLID, 1, RGB(128, 96, 0)));
        const UniqueBrush back(CreateSolidBrush(RGB(230, 190, 60)));
        const UniqueBrush front(CreateSolidBrush(RGB(255, 226, 120)));
        const SelectedInto pen(dc, outline.Get());
        const SelectedInto backFill(dc, back.Get());
        const POINT body[] = {{x, y + scaleY(1)},
                              {x + scaleX(5), y + scaleY(1)},
                              {x + scaleX(6), y + scaleY(2)},
                              {x + glyphWidth - 1, y + scaleY(2)},
                              {x + glyphWidth - 1, y + glyphHeight - 1},
                              {x, y + glyphHeight - 1}};
        Polygon(dc, body, static_cast<int>(std::size(body)));
        const SelectedInto frontFill(dc, front.Get());
        if (entry.open) {
            const POINT flap[] = {{x + scaleX(3), y + scaleY(5)},
                                  {x + glyphWidth + scaleX(1), y + scaleY(5)},
                                  {x + glyphWidth - 1, y + glyphHeight - 1},
                                  {x, y + glyphHeight - 1}};
            Polygon(dc, flap, static_cast<int>(std::size(flap)));
        } else {
            Rectangle(dc, x, y + scaleY(4), x + glyphWidth, y + glyphHeight);
        }
    }

    const SelectedInto font(dc, plainFont_.Get());
    RECT text{x + glyphWidth + scaleX(4), row.top, row.right, row.bottom};
    DrawTextW(dc, entry.name.c_str(), static_cast<int>(entry.name.size()), &text,
              DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    text.top = row.top;
    text.bottom = row.bottom;
    text.right = std::min<LONG>(text.right + scaleX(2), row.right);
    text.left -= scaleX(1);
    const bool selected = item.itemState & ODS_SELECTED;
    FillRect(dc, &text, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT label = text;
    label.left += scaleX(1);
    DrawTextW(dc, entry.name.c_str(), static_cast<int>(entry.name.size()), &label,
              DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_LEFT);
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &text);
}

}  // namespace brevon::win32

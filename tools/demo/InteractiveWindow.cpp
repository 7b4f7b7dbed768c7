#include "tools/demo/InteractiveWindow.h"

#include <memory>

#include "core/Failure.h"

namespace brevon::demo {
namespace {

constexpr wchar_t kWindowClass[] = L"BrevonDemoHostWindow";
constexpr wchar_t kTitle[] = L"Stand-in PowerINSPECT: Brevon demo host";
constexpr UINT kAppendMessage = WM_APP + 100;  // lParam: a new std::wstring, ours to delete
constexpr int kHintControl = 1;
constexpr int kLogControl = 2;
constexpr int kHintHeight = 40;

[[noreturn]] void FailWithLastError() {
    const DWORD error = GetLastError();
    Fail(HRESULT_FROM_WIN32(error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error));
}

void Layout(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    MoveWindow(GetDlgItem(window, kHintControl), 8, 4, client.right - 16, kHintHeight - 8, TRUE);
    MoveWindow(GetDlgItem(window, kLogControl), 0, kHintHeight, client.right,
               client.bottom - kHintHeight, TRUE);
}

void AppendLine(HWND window, const std::wstring& line) {
    HWND log = GetDlgItem(window, kLogControl);
    const int end = GetWindowTextLengthW(log);
    SendMessageW(log, EM_SETSEL, static_cast<WPARAM>(end), end);
    const std::wstring text = (end > 0 ? L"\r\n" : L"") + line;
    SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

}  // namespace

InteractiveWindow::InteractiveWindow(const std::wstring& hint) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&windowClass)) FailWithLastError();
    window_ = CreateWindowExW(0, kWindowClass, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, 1000, 600, nullptr, nullptr, instance, nullptr);
    if (!window_) FailWithLastError();
    const HFONT font = static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
    HWND hintControl =
        CreateWindowExW(0, L"STATIC", hint.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window_,
                        reinterpret_cast<HMENU>(kHintControl), instance, nullptr);
    HWND log = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                               WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                                   ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                               0, 0, 0, 0, window_, reinterpret_cast<HMENU>(kLogControl), instance,
                               nullptr);
    if (!hintControl || !log) FailWithLastError();
    SendMessageW(hintControl, WM_SETFONT,
                 reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    SendMessageW(log, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    Layout(window_);
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
}

InteractiveWindow::~InteractiveWindow() {
    if (IsWindow(window_)) {
        MSG message{};
        while (PeekMessageW(&message, window_, kAppendMessage, kAppendMessage, PM_REMOVE)) {
            delete reinterpret_cast<std::wstring*>(message.lParam);
        }
        DestroyWindow(window_);
    }
    UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
}

void InteractiveWindow::Append(const std::wstring& line) {
    auto* text = new std::wstring(line);
    if (!PostMessageW(window_, kAppendMessage, 0, reinterpret_cast<LPARAM>(text))) delete text;
}

void InteractiveWindow::Close() {
    PostMessageW(window_, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK InteractiveWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    try {
        switch (message) {
            case kAppendMessage: {
                const std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lParam));
                AppendLine(window, *text);
                return 0;
            }
            case WM_SIZE:
                Layout(window);
                return 0;
            case WM_DESTROY:
                PostQuitMessage(0);
                return 0;
            default:
                break;
        }
    } catch (...) {
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace brevon::demo

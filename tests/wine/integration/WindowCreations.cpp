#include "WindowCreations.h"

#include "tests/wine/support/BoxReader.h"

namespace brevon::integration {
namespace {

using testing::Sighting;

testing::Journal* current = nullptr;  // the journal the hook writes to

LRESULT CALLBACK WatchWindows(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && current) {
        const auto window = reinterpret_cast<HWND>(wParam);
        const CREATESTRUCTW& created = *reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        const bool topLevel = !(created.style & WS_CHILD) && created.hwndParent != HWND_MESSAGE;
        if (topLevel && (created.style & WS_CAPTION) == WS_CAPTION) {
            try {
                if (testing::ClassOf(window) == L"#32770") {
                    current->Add({Sighting::Kind::Box, {}, {}, testing::BoxIcon::None, 0});
                } else {
                    const bool named = created.lpszName && !IS_INTRESOURCE(created.lpszName);
                    current->Add({Sighting::Kind::Window,
                                  named ? created.lpszName : L"",
                                  {},
                                  testing::BoxIcon::None,
                                  0});
                }
            } catch (...) {
                // Out of memory: the window is missing from the journal, and the test fails.
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

WindowCreations::WindowCreations(testing::Journal& journal) {
    current = &journal;
    hook_ = SetWindowsHookExW(WH_CBT, WatchWindows, nullptr, GetCurrentThreadId());
}

WindowCreations::~WindowCreations() {
    if (hook_) UnhookWindowsHookEx(hook_);
    current = nullptr;
}

}  // namespace brevon::integration

#include "BoxAnswerer.h"

#include <algorithm>

namespace brevon::testing {

namespace {

constexpr auto kSweepInterval = std::chrono::milliseconds(10);
constexpr UINT kMessageTimeoutMs = 1000;

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    const int length = GetClassNameW(window, name, 64);
    return std::wstring(name, static_cast<std::size_t>(std::max(length, 0)));
}

// Reads the stored text without sending a message, so a busy box cannot block us.
std::wstring TextOf(HWND window) {
    wchar_t text[4096] = {};
    const int length = InternalGetWindowText(window, text, 4096);
    return std::wstring(text, static_cast<std::size_t>(std::max(length, 0)));
}

BoxIcon IconOf(HWND iconControl) {
    DWORD_PTR shown = 0;
    if (!SendMessageTimeoutW(iconControl, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs,
                             &shown) ||
        !shown)
        return BoxIcon::None;
    const auto icon = reinterpret_cast<HICON>(shown);
    struct Known {
        LPCWSTR id;
        BoxIcon icon;
    };
    // The box shows the shared system icons; LoadIcon hands out the same handles.
    const Known known[] = {{IDI_ASTERISK, BoxIcon::Information},
                           {IDI_EXCLAMATION, BoxIcon::Exclamation},
                           {IDI_HAND, BoxIcon::Error},
                           {IDI_QUESTION, BoxIcon::Question}};
    for (const Known& candidate : known)
        if (LoadIconW(nullptr, candidate.id) == icon) return candidate.icon;
    return BoxIcon::Other;
}

struct Controls {
    AnsweredBox* box;
    bool textFound = false;
};

BOOL CALLBACK ReadControl(HWND control, LPARAM context) {
    auto& controls = *reinterpret_cast<Controls*>(context);
    if (!IsWindowVisible(control)) return TRUE;
    const std::wstring kind = ClassOf(control);
    if (_wcsicmp(kind.c_str(), L"Button") == 0) {
        controls.box->buttons.push_back(GetDlgCtrlID(control));
    } else if (_wcsicmp(kind.c_str(), L"Static") == 0) {
        const auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
        if ((style & SS_TYPEMASK) == SS_ICON) {
            controls.box->icon = IconOf(control);
        } else if (!controls.textFound) {
            controls.box->text = TextOf(control);
            controls.textFound = true;
        }
    }
    return TRUE;
}

struct Search {
    DWORD process;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectBox(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<Search*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search.process && IsWindowVisible(window) && ClassOf(window) == L"#32770")
        search.found.push_back(window);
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

BoxAnswerer::BoxAnswerer() : thread_([this] { Run(); }) {}

BoxAnswerer::~BoxAnswerer() {
    stopping_ = true;
    thread_.join();
}

std::vector<AnsweredBox> BoxAnswerer::WaitFor(std::size_t count,
                                              std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return answered_.size() >= count; });
    return answered_;
}

std::vector<AnsweredBox> BoxAnswerer::Answered() const {
    const std::lock_guard lock(mutex_);
    return answered_;
}

void BoxAnswerer::Run() {
    while (!stopping_) {
        Sweep();
        std::this_thread::sleep_for(kSweepInterval);
    }
    // Whatever is still open is answered too, so nobody waits on it.
    Sweep();
}

void BoxAnswerer::Sweep() {
    Search search{GetCurrentProcessId(), {}};
    EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&search));
    // A box already answered may take a moment to close; it is pressed only once.
    std::erase_if(pressed_, [](HWND box) { return !IsWindow(box); });
    for (HWND window : search.found) {
        if (std::find(pressed_.begin(), pressed_.end(), window) != pressed_.end()) continue;
        AnsweredBox box;
        box.title = TextOf(window);
        box.owner = GetWindow(window, GW_OWNER);
        Controls controls{&box};
        EnumChildWindows(window, ReadControl, reinterpret_cast<LPARAM>(&controls));
        int answer = IDOK;
        if (std::find(box.buttons.begin(), box.buttons.end(), IDOK) == box.buttons.end() &&
            !box.buttons.empty())
            answer = box.buttons.front();
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, answer)));
        pressed_.push_back(window);
        {
            const std::lock_guard lock(mutex_);
            answered_.push_back(std::move(box));
        }
        changed_.notify_all();
    }
}

}  // namespace brevon::testing

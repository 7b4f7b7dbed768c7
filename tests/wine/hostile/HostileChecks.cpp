/*
 * Gathers what the host and the message boxes received and holds it against fixed rules. Action
 * strings are reduced to the paths in their Open calls, and Windows resolves each path before it
 * is compared with the allowed folder. Box texts come from a thread hook that reads a box's static
 * control while the box is being destroyed, so the collecting object must exist before the box
 * closes. The expectations are non-fatal, so one bad entry does not hide the next.
 */
#include "tests/wine/hostile/HostileChecks.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/wine/faults/BoxTexts.h"

namespace brevon::hostile {
namespace {

using IsDosDeviceName = ULONG(WINAPI*)(const wchar_t*);

constexpr std::size_t kLongestPathShown = 4096;
constexpr wchar_t kEllipsis = L'\u2026';

std::wstring WindowText(HWND window) {
    if (!window) return {};
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring FullPath(const std::wstring& path) {
    // Without a buffer the call returns the size including the terminating zero; the second call
    // returns the length without it, so the resize drops that zero.
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return {};
    std::wstring full(size, L'\0');
    full.resize(GetFullPathNameW(path.c_str(), size, full.data(), nullptr));
    return full;
}

bool IsDevice(const std::wstring& path) {
    static const auto isDevice = reinterpret_cast<IsDosDeviceName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlIsDosDeviceName_U")));
    // The long-path prefix counts as a device too, so \\?\C:\Parts\P100\P100.pwi is refused
    // although it lies in the folder.
    return path.starts_with(L"\\\\.\\") || path.starts_with(L"\\\\?\\") ||
           (isDevice && isDevice(path.c_str()) != 0);
}

}  // namespace

std::vector<std::wstring> OpenedPaths(const std::vector<std::wstring>& actions) {
    constexpr std::wstring_view kOpen = L"Open(\"";
    constexpr std::wstring_view kRest = L"\", missing, missing, missing)";
    std::vector<std::wstring> paths;
    for (const std::wstring& action : actions) {
        if (!action.starts_with(kOpen)) continue;
        std::wstring path = action.substr(kOpen.size());
        if (path.ends_with(kRest)) path.resize(path.size() - kRest.size());
        paths.push_back(path);
    }
    return paths;
}

bool LiesInside(const std::wstring& path, const std::wstring& folder) {
    if (IsDevice(path)) return false;
    const std::wstring full = FullPath(path);
    std::wstring root = FullPath(folder);
    if (full.empty() || root.empty()) return false;
    // Without the closing backslash, C:\PartsOld\A\A.pwi would pass as lying inside C:\Parts.
    if (!root.ends_with(L'\\')) root += L'\\';
    if (full.size() <= root.size() ||
        CompareStringOrdinal(full.c_str(), static_cast<int>(root.size()), root.c_str(),
                             static_cast<int>(root.size()), TRUE) != CSTR_EQUAL) {
        return false;
    }
    // The part's own folder, then the document in it.
    return full.find(L'\\', root.size()) != std::wstring::npos;
}

WholeBoxTexts::WholeBoxTexts()
    : hook_(SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId())) {
    // The callback is static and gets no object pointer, so it finds its object here; a second
    // live object would take over the first one's texts.
    current_ = this;
}

WholeBoxTexts::~WholeBoxTexts() {
    current_ = nullptr;
    if (hook_) UnhookWindowsHookEx(hook_);
}

LRESULT CALLBACK WholeBoxTexts::Hook(int code, WPARAM wParam, LPARAM lParam) {
    // The notice comes before the window is gone, so its child controls can still be read.
    if (code == HCBT_DESTROYWND && current_) {
        const auto window = reinterpret_cast<HWND>(wParam);
        wchar_t className[16] = {};
        GetClassNameW(window, className, 16);
        // The message box keeps its text in the static control 0xFFFF.
        if (std::wstring(className) == L"#32770" && GetDlgItem(window, 0xFFFF)) {
            current_->texts_.push_back(WindowText(GetDlgItem(window, 0xFFFF)));
        }
    }
    // The result must be handed on as it is: a nonzero answer to this notice would keep the window
    // from being destroyed.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

std::wstring MissingDocumentText(const std::wstring& path) {
    return faults::kMissingDocumentPrefix +
           (path.size() > kLongestPathShown ? path.substr(0, kLongestPathShown) + kEllipsis : path);
}

void ExpectOnlyFixedBoxTexts(const std::vector<std::wstring>& texts) {
    const std::size_t longest =
        std::wstring_view(faults::kMissingDocumentPrefix).size() + kLongestPathShown + 1;
    for (const std::wstring& text : texts) {
        EXPECT_TRUE(faults::IsFixedBoxText(text))
            << "a box with another text: " << ::testing::PrintToString(text.substr(0, 200));
        EXPECT_LE(text.size(), longest) << "a path not cut";
    }
}

void ExpectNothingOpenedOutside(const std::vector<std::wstring>& actions,
                                const std::wstring& folder) {
    for (const std::wstring& path : OpenedPaths(actions)) {
        EXPECT_TRUE(LiesInside(path, folder))
            << "opened outside " << ::testing::PrintToString(folder) << ": "
            << ::testing::PrintToString(path.substr(0, 200));
    }
}

std::wstring AnsiText(const std::string& bytes) {
    if (bytes.empty()) return {};
    const int size =
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
    return text;
}

bool NamesAPart(const std::string& bytes) {
    // Only the first carriage return counts, at its place in characters after conversion, not in
    // bytes: PART:P100 puts it at index 9 and passes, while one after PA is at index 2 and fails,
    // whatever follows.
    const std::size_t carriageReturn = AnsiText(bytes).find(L'\r');
    return carriageReturn != std::wstring::npos && carriageReturn >= 5;
}

}  // namespace brevon::hostile

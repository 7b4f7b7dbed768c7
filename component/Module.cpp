#include "component/Module.h"

#include "core/Failure.h"
#include "platform/win32/com/Win32Status.h"

namespace brevon::component {

namespace {

HINSTANCE gInstance = nullptr;

}  // namespace

void SetModuleInstance(HINSTANCE instance) noexcept {
    gInstance = instance;
}

HINSTANCE ModuleInstance() noexcept {
    return gInstance;
}

std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(gInstance, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) win32::FailWithLastError();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);  // truncated
    }
}

std::wstring ModuleFolder() {
    std::wstring path = ModulePath();
    std::wstring::size_type separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return {};
    // A root keeps its separator: "C:\".
    if (separator == 2 && path[1] == L':') return path.substr(0, 3);
    return path.substr(0, separator);
}

}  // namespace brevon::component

#include "component/Module.h"

#include <atomic>

#include "core/Failure.h"

namespace brevon::component {

namespace {

HINSTANCE gInstance = nullptr;
std::atomic<long> gObjects{0};
std::atomic<long> gLocks{0};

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
        if (length == 0) Fail(HRESULT_FROM_WIN32(GetLastError()));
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

void ObjectCreated() noexcept {
    ++gObjects;
}

void ObjectDestroyed() noexcept {
    --gObjects;
}

void LockModule(bool lock) noexcept {
    if (lock)
        ++gLocks;
    else
        --gLocks;
}

bool CanUnloadModule() noexcept {
    return gObjects == 0 && gLocks == 0;
}

}  // namespace brevon::component

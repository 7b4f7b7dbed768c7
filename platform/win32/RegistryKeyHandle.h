#pragma once
// An open registry key, closed when the handle goes, and the check that turns a registry
// function's status into a failure.
#include <windows.h>

#include <utility>

#include "core/Failure.h"

namespace brevon::win32 {

class RegistryKeyHandle {
  public:
    RegistryKeyHandle() noexcept = default;
    RegistryKeyHandle(RegistryKeyHandle&& other) noexcept
        : key_(std::exchange(other.key_, nullptr)) {}
    RegistryKeyHandle& operator=(RegistryKeyHandle other) noexcept {
        std::swap(key_, other.key_);
        return *this;
    }
    ~RegistryKeyHandle() {
        if (key_) RegCloseKey(key_);
    }

    // For the out-parameter of RegOpenKeyEx / RegCreateKeyEx: closes what is held first.
    HKEY* Put() noexcept {
        *this = RegistryKeyHandle();
        return &key_;
    }
    HKEY Get() const noexcept { return key_; }
    explicit operator bool() const noexcept { return key_ != nullptr; }

  private:
    HKEY key_ = nullptr;
};

inline void CheckWin32(LSTATUS status) {
    if (status != ERROR_SUCCESS) Fail(HRESULT_FROM_WIN32(static_cast<DWORD>(status)));
}

}  // namespace brevon::win32

#pragma once
// Owners for the handles that the tests and the tools keep beyond those of the COM support
// library: an open file (whose empty value is INVALID_HANDLE_VALUE), a loaded module and
// device contexts.
#include <windows.h>

#include "platform/win32/com/Unique.h"

namespace brevon::testing {

struct FileHandleTraits {
    using Type = HANDLE;
    static Type Empty() noexcept { return INVALID_HANDLE_VALUE; }
    static bool Holds(const Type& value) noexcept { return value != INVALID_HANDLE_VALUE; }
    static void Close(Type& value) noexcept { CloseHandle(value); }
};

inline void UnloadModule(HMODULE module) noexcept {
    FreeLibrary(module);
}
inline void ReleaseScreenDc(HDC dc) noexcept {
    ReleaseDC(nullptr, dc);
}
inline void DeleteMemoryDc(HDC dc) noexcept {
    DeleteDC(dc);
}

using UniqueFile = win32::Unique<FileHandleTraits>;
using UniqueModule = win32::Unique<win32::HandleTraits<HMODULE, UnloadModule>>;
// GetDC(nullptr)'s.
using UniqueScreenDc = win32::Unique<win32::HandleTraits<HDC, ReleaseScreenDc>>;
// CreateCompatibleDC's.
using UniqueMemoryDc = win32::Unique<win32::HandleTraits<HDC, DeleteMemoryDc>>;

}  // namespace brevon::testing

#pragma once
// Owners for the handles that the tests and the tools keep beyond those of the COM support
// library: a loaded module and device contexts; an open file's is the library's.
#include <windows.h>

#include "platform/win32/com/Unique.h"

namespace brevon::testing {

inline void UnloadModule(HMODULE module) noexcept {
    FreeLibrary(module);
}
inline void ReleaseScreenDc(HDC dc) noexcept {
    ReleaseDC(nullptr, dc);
}
inline void DeleteMemoryDc(HDC dc) noexcept {
    DeleteDC(dc);
}

using win32::UniqueFile;
using UniqueModule = win32::Unique<win32::HandleTraits<HMODULE, UnloadModule>>;
// GetDC(nullptr)'s.
using UniqueScreenDc = win32::Unique<win32::HandleTraits<HDC, ReleaseScreenDc>>;
// CreateCompatibleDC's.
using UniqueMemoryDc = win32::Unique<win32::HandleTraits<HDC, DeleteMemoryDc>>;

}  // namespace brevon::testing

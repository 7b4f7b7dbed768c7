#include "platform/win32/HeldFile.h"

#include <windows.h>

#include "core/Failure.h"

namespace brevon::win32 {

bool WaitedForHolderToLetGo(const std::wstring& path) {
    constexpr DWORD kPollMilliseconds = 10;
    const ULONGLONG deadline = GetTickCount64() + kHeldFileWaitMilliseconds;
    for (bool waited = false;; waited = true) {
        // Opened as the readers open it, reading and refusing every sharing: a handle of
        // anyone else on the file makes this fail with a sharing violation.
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return waited;
        }
        // Gone or out of reach meanwhile: the reader's own open says so.
        if (GetLastError() != ERROR_SHARING_VIOLATION) return waited;
        if (GetTickCount64() >= deadline) Fail(HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION));
        Sleep(kPollMilliseconds);
    }
}

}  // namespace brevon::win32

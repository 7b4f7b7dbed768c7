#include "tests/wine/support/ThreadStarts.h"

#include <windows.h>

#include <tlhelp32.h>

#include <chrono>
#include <mutex>
#include <unordered_set>

#include "platform/win32/com/Unique.h"

namespace brevon::testing {
namespace {

std::mutex gAttachedLock;
// The threads that the loader has attached: each runs its own code from there on.
std::unordered_set<DWORD>& Attached() {
    static auto* attached = new std::unordered_set<DWORD>();  // alive until the process ends
    return *attached;
}

void NTAPI OnThread(PVOID, DWORD reason, PVOID) {
    if (reason != DLL_THREAD_ATTACH && reason != DLL_THREAD_DETACH) return;
    const std::lock_guard lock(gAttachedLock);
    if (reason == DLL_THREAD_ATTACH) {
        Attached().insert(GetCurrentThreadId());
    } else {
        Attached().erase(GetCurrentThreadId());
    }
}

}  // namespace
}  // namespace brevon::testing

// The program's own TLS callback: the loader calls it for each thread it attaches.
extern "C" __attribute__((section(".CRT$XLY"), used))
const PIMAGE_TLS_CALLBACK brevonThreadStartsCallback = brevon::testing::OnThread;

namespace brevon::testing {
namespace {

bool HasEnded(DWORD threadId) {
    const win32::UniqueHandle thread(OpenThread(SYNCHRONIZE, FALSE, threadId));
    return !thread || WaitForSingleObject(thread.Get(), 0) == WAIT_OBJECT_0;
}

// A thread of this process, other than the caller, that has neither begun nor ended.
bool AThreadIsStarting() {
    const win32::UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot) return false;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot.Get(), &entry); more;
         more = Thread32Next(snapshot.Get(), &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId() ||
            entry.th32ThreadID == GetCurrentThreadId()) {
            continue;
        }
        bool attached = false;
        {
            const std::lock_guard lock(gAttachedLock);
            attached = Attached().count(entry.th32ThreadID) != 0;
        }
        if (!attached && !HasEnded(entry.th32ThreadID)) return true;
    }
    return false;
}

}  // namespace

int OnceEveryThreadHasStarted(int status) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (AThreadIsStarting() && std::chrono::steady_clock::now() < end) Sleep(1);
    return status;
}

}  // namespace brevon::testing

#include "lookup/win32/PartDirectoryPerThread.h"

#include <windows.h>

#include <string>

#include "lookup/mRegistryStuff.h"

namespace brevon {
namespace {

// One thread's copies, linked so that the module can free all of them when it unloads.
struct ThreadValues {
    std::wstring partDirectory;
    ThreadValues* previous = nullptr;
    ThreadValues* next = nullptr;
};

DWORD slot = TLS_OUT_OF_INDEXES;
CRITICAL_SECTION listLock;
ThreadValues* firstValues = nullptr;

void Unlink(ThreadValues* values) {
    if (values->previous) values->previous->next = values->next;
    if (values->next) values->next->previous = values->previous;
    if (firstValues == values) firstValues = values->next;
}

ThreadValues& ThisThreadValues() {
    auto* values = static_cast<ThreadValues*>(TlsGetValue(slot));
    if (!values) {
        values = new ThreadValues;
        EnterCriticalSection(&listLock);
        values->next = firstValues;
        if (firstValues) firstValues->previous = values;
        firstValues = values;
        LeaveCriticalSection(&listLock);
        TlsSetValue(slot, values);
    }
    return *values;
}

}  // namespace

std::wstring& mRegistryStuff::sPartDirectory() {
    return ThisThreadValues().partDirectory;
}

namespace win32 {

bool AttachPerThreadValues() {
    slot = TlsAlloc();
    if (slot == TLS_OUT_OF_INDEXES) return false;
    InitializeCriticalSection(&listLock);
    return true;
}

void ReleaseThisThreadValues() {
    if (slot == TLS_OUT_OF_INDEXES) return;
    auto* values = static_cast<ThreadValues*>(TlsGetValue(slot));
    if (!values) return;
    TlsSetValue(slot, nullptr);
    EnterCriticalSection(&listLock);
    Unlink(values);
    LeaveCriticalSection(&listLock);
    delete values;
}

void ReleaseAllPerThreadValues() {
    if (slot == TLS_OUT_OF_INDEXES) return;
    // The module is going away: no thread can reach these copies again.
    while (firstValues) {
        ThreadValues* values = firstValues;
        Unlink(values);
        delete values;
    }
    DeleteCriticalSection(&listLock);
    TlsFree(slot);
    slot = TLS_OUT_OF_INDEXES;
}

}  // namespace win32
}  // namespace brevon

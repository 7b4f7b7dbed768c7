#include "check/win32/SystemLibraries.h"

#include <windows.h>

#include <delayimp.h>

#include <string>

namespace brevon::check {

void LoadSystemLibrariesFromSystem32Only() noexcept {
    // Looked up, not imported: a loader without it would not start the check at all.
    using SetDefaultDllDirectoriesCall = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto call = kernel ? reinterpret_cast<SetDefaultDllDirectoriesCall>(reinterpret_cast<void*>(
                                   GetProcAddress(kernel, "SetDefaultDllDirectories")))
                             : nullptr;
    if (!call || !call(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryW(L"");
}

namespace {

// The delay-loaded library from System32, with its own imports from there too.
HMODULE LoadFromSystem32(const char* name) noexcept {
    if (HMODULE module = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
    // A loader without the flag: the full path, whose folder its imports are looked for in first.
    char folder[MAX_PATH];
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::string path = std::string(folder, length) + "\\" + name;
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

FARPROC WINAPI DelayLoadNotification(unsigned notification, PDelayLoadInfo info) {
    if (notification != dliNotePreLoadLibrary || !info || !info->szDll) return nullptr;
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(LoadFromSystem32(info->szDll)));
}

// Before the entry point and every constructor: a TLS callback runs once the loader has mapped
// the program and its imports, so that nothing the start-up code loads (the platform's
// cryptographic provider, say) is looked for beside the program.
void NTAPI SystemLibrariesFirst(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_PROCESS_ATTACH) LoadSystemLibrariesFromSystem32Only();
}

}  // namespace

}  // namespace brevon::check

// The delay-load helper asks this hook before it loads a library by its bare name (declared
// extern "C" by delayimp.h).
PfnDliHook __pfnDliNotifyHook2 = brevon::check::DelayLoadNotification;

// In the loader's list of TLS callbacks (between mingw-w64's .CRT$XLA and .CRT$XLZ).
extern "C" __attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK
    brevonSystemLibrariesFirst = brevon::check::SystemLibrariesFirst;

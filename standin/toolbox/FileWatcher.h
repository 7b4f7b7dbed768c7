#pragma once
// The stand-in file watcher: fires OnFileChanged to every advised sink, on the thread that
// created it, for each change of the one file it watches.
#include <windows.h>

namespace standin {

// The class factory's creation function for CLSID_FileWatcher.
HRESULT CreateFileWatcher(REFIID riid, void** object);

// Called when the module unloads.
void UnregisterFileWatcherWindowClass(HMODULE module) noexcept;

}  // namespace standin

#pragma once
// The add-in's behaviour together with the Win32 adapters it reaches the world through:
// one set per COM object, made when the object is made, without touching anything yet.
#include <windows.h>

#include "addin/cBrevon.h"
#include "host/win32/FileWatcherAdapter.h"
#include "platform/win32/DebugOutputDiagnostics.h"
#include "platform/win32/ScriptingFileSystem.h"
#include "platform/win32/com/EventLog.h"
#include "platform/win32/VbSettingsStore.h"
#include "platform/win32/Win32MessageBoxes.h"
#include "platform/win32/Win32Registry.h"
#include "settings/win32/Win32AppSettingsDialog.h"

namespace brevon::component {

class AddInServices {
  public:
    // `addInObject` is the COM object that owns this set; change events hold it alive while
    // they run.
    explicit AddInServices(IUnknown& addInObject);
    AddInServices(const AddInServices&) = delete;
    AddInServices& operator=(const AddInServices&) = delete;

    cBrevon& AddIn() noexcept { return addIn_; }
    win32::EventLog& Events() noexcept { return events_; }

  private:
    // First, so that it outlives everything that writes to it.
    win32::EventLog events_;
    win32::DebugOutputDiagnostics diagnostics_;
    win32::Win32MessageBoxes boxes_;
    win32::Win32Registry registry_;
    win32::VbSettingsStore settings_;
    win32::Win32AppSettingsDialog dialog_;
    win32::ScriptingFileSystemFactory fileSystems_;
    win32::FileWatcherFactoryAdapter watchers_;
    // Last, so that it is destroyed first: its watcher and references go before the adapters.
    cBrevon addIn_;
};

}  // namespace brevon::component

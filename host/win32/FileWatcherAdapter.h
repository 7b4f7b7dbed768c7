#pragma once
// The host toolbox's file watcher: a new watcher object per Create, subscribed to its
// OnFileChanged events through its connection point for as long as the adapter lives.
#include <unknwn.h>

#include "host/FileWatcher.h"
#include "platform/win32/com/EventLog.h"

namespace brevon::win32 {

class FileWatcherFactoryAdapter final : public FileWatcherFactory {
  public:
    // `keepAlive` (the add-in's COM object) is held for the length of each event, so that a
    // handler that disconnects the add-in does not destroy it under its own feet. It must
    // outlive the factory.
    // The failures of its events go to `events` as well.
    FileWatcherFactoryAdapter(IUnknown& keepAlive, EventLog* events = nullptr) noexcept
        : keepAlive_(keepAlive), events_(events) {}

    std::unique_ptr<FileWatcher> Create(FileWatcherEvents& events) override;

  private:
    IUnknown& keepAlive_;
    EventLog* events_;
};

}  // namespace brevon::win32

#pragma once
// The host toolbox's file watcher: a new watcher object per Create, subscribed to its
// OnFileChanged events through its connection point for as long as the adapter lives.
#include <unknwn.h>

#include "host/FileWatcher.h"

namespace brevon::win32 {

class FileWatcherFactoryAdapter final : public FileWatcherFactory {
  public:
    // `keepAlive` (the add-in's COM object) is held for the length of each event, so that a
    // handler that disconnects the add-in does not destroy it under its own feet. It must
    // outlive the factory.
    explicit FileWatcherFactoryAdapter(IUnknown& keepAlive) noexcept : keepAlive_(keepAlive) {}

    std::unique_ptr<FileWatcher> Create(FileWatcherEvents& events) override;

  private:
    IUnknown& keepAlive_;
};

}  // namespace brevon::win32

#pragma once
// The host toolbox's file watcher. A watcher is subscribed to its events for as long as it
// lives: destroying it ends the subscription and releases the watcher.
#include <cstdint>
#include <memory>
#include <string>

namespace brevon {

class FileWatcherEvents {
  public:
    virtual void OnFileChanged(std::int32_t changeType) = 0;

  protected:
    ~FileWatcherEvents() = default;
};

class FileWatcher {
  public:
    virtual ~FileWatcher() = default;
    // Starts watching `path`. Its answer tells nothing the add-in uses.
    virtual void Watch(const std::wstring& path, std::int32_t flags) = 0;
};

class FileWatcherFactory {
  public:
    virtual ~FileWatcherFactory() = default;
    // Creates a new watcher whose `OnFileChanged` events reach `events` until it is destroyed.
    virtual std::unique_ptr<FileWatcher> Create(FileWatcherEvents& events) = 0;
};

}  // namespace brevon

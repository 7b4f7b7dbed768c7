#pragma once
// One ordered record of what reaches the world around the add-in on this thread: every call
// the stand-in host and watcher record, every watcher event with what the add-in answered,
// and every captioned top-level window made on this thread (message boxes, the dialog) at the
// moment it is made, before it shows. One journal at a time per process.
#include <windows.h>

#include <wrl/client.h>

#include <mutex>
#include <string>
#include <vector>

#include "standin/host/StandInControl.h"

namespace brevon::integration {

class Journal {
  public:
    enum class Kind { Call, Event, Box, Window };
    struct Entry {
        Kind kind;
        std::wstring text;    // the stand-in's line; a window's caption; empty for a box
        std::size_t box = 0;  // for a box: how many boxes came before it, cleared or not
    };

    // Observes `host` and this thread's windows until destroyed.
    explicit Journal(IStandInHost& host);
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;
    ~Journal();

    void Clear();
    std::vector<Entry> Entries() const;
    std::size_t Size() const;

    void Add(Kind kind, std::wstring text);

  private:
    class Observer;

    IStandInHost& host_;
    Microsoft::WRL::ComPtr<Observer> observer_;
    HHOOK hook_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::size_t boxes_ = 0;
};

}  // namespace brevon::integration

#pragma once
// One ordered record of what reached the world around the add-in: the calls the stand-in host
// and watcher record, the watcher's events with what the add-in answered, the message boxes,
// the dialog and other windows. Filled from any thread (the host's calls on the user-interface
// thread, the boxes on a watching thread); read by the test or the demo that checks it.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "tests/wine/support/BoxReader.h"

namespace brevon::testing {

struct Sighting {
    enum class Kind { Call, Event, Box, Dialog, Window };
    Kind kind;
    // Call, Event: the stand-in's line; Box: its text; Dialog: the folder typed in it (empty
    // when none was); Window: its caption.
    std::wstring text;
    std::wstring title;  // Box, Dialog
    BoxIcon icon = BoxIcon::None;
    // Box: how many boxes were added before it, cleared or not; set by the journal.
    std::size_t box = 0;
};

class Journal {
  public:
    using Clock = std::chrono::steady_clock;

    void Add(Sighting sighting);
    // Forgets what was added so far; the boxes go on being counted.
    void Clear();
    std::size_t Size() const;
    std::vector<Sighting> Entries() const;
    // What was added after the first `mark` (a Size() read before).
    std::vector<Sighting> Since(std::size_t mark) const;
    // When the last one came; when the journal was made before that.
    Clock::time_point LastAdded() const;

  private:
    mutable std::mutex mutex_;
    std::vector<Sighting> sightings_;
    std::size_t boxes_ = 0;
    Clock::time_point lastAdded_ = Clock::now();
};

}  // namespace brevon::testing

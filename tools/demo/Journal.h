#pragma once
// What the host saw, in order, for the scenario to check against what it expected. Filled on
// the user-interface thread (calls and events) and on the window watcher's (boxes, dialog).
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace brevon::demo {

struct Sighting {
    enum class Kind { Call, Event, Box, Dialog };
    Kind kind;
    std::wstring text;   // Call, Event: the stand-in's line; Box: its text; Dialog: folder chosen
    std::wstring title;  // Box, Dialog
    std::wstring icon;   // Box
};

class Journal {
  public:
    void Add(Sighting sighting);
    std::size_t Size() const;
    std::vector<Sighting> Since(std::size_t index) const;
    std::chrono::steady_clock::time_point LastAdded() const;

  private:
    mutable std::mutex mutex_;
    std::vector<Sighting> sightings_;
    std::chrono::steady_clock::time_point lastAdded_ = std::chrono::steady_clock::now();
};

}  // namespace brevon::demo

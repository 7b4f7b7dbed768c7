#include "tools/demo/Journal.h"

namespace brevon::demo {

void Journal::Add(Sighting sighting) {
    const std::lock_guard lock(mutex_);
    sightings_.push_back(std::move(sighting));
    lastAdded_ = std::chrono::steady_clock::now();
}

std::size_t Journal::Size() const {
    const std::lock_guard lock(mutex_);
    return sightings_.size();
}

std::vector<Sighting> Journal::Since(std::size_t index) const {
    const std::lock_guard lock(mutex_);
    if (index >= sightings_.size()) return {};
    return {sightings_.begin() + static_cast<std::ptrdiff_t>(index), sightings_.end()};
}

std::chrono::steady_clock::time_point Journal::LastAdded() const {
    const std::lock_guard lock(mutex_);
    return lastAdded_;
}

}  // namespace brevon::demo

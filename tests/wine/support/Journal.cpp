#include "tests/wine/support/Journal.h"

namespace brevon::testing {

void Journal::Add(Sighting sighting) {
    const std::lock_guard lock(mutex_);
    if (sighting.kind == Sighting::Kind::Box) sighting.box = boxes_++;
    sightings_.push_back(std::move(sighting));
    lastAdded_ = Clock::now();
}

void Journal::Clear() {
    const std::lock_guard lock(mutex_);
    sightings_.clear();
}

std::size_t Journal::Size() const {
    const std::lock_guard lock(mutex_);
    return sightings_.size();
}

std::vector<Sighting> Journal::Entries() const {
    const std::lock_guard lock(mutex_);
    return sightings_;
}

std::vector<Sighting> Journal::Since(std::size_t mark) const {
    const std::lock_guard lock(mutex_);
    if (mark >= sightings_.size()) return {};
    return {sightings_.begin() + static_cast<std::ptrdiff_t>(mark), sightings_.end()};
}

Journal::Clock::time_point Journal::LastAdded() const {
    const std::lock_guard lock(mutex_);
    return lastAdded_;
}

}  // namespace brevon::testing

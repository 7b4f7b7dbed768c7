#pragma once
// Times taken with the performance counter, and their order statistics.
#include <cstdint>
#include <vector>

namespace brevon::bench {

std::int64_t Now();  // performance-counter ticks

class Samples {
  public:
    void Add(std::int64_t ticks) { ticks_.push_back(ticks); }
    // In microseconds; nearest-rank percentiles, the median averaged for an even count.
    double Median() const;
    double Min() const;
    double P90() const;

  private:
    std::vector<double> Sorted() const;
    std::vector<std::int64_t> ticks_;
};

}  // namespace brevon::bench

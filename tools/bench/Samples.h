#pragma once
// Measured values and their order statistics: times taken with the performance counter (kept
// in microseconds) or plain counts.
#include <cstdint>
#include <vector>

namespace brevon::bench {

std::int64_t Now();  // performance-counter ticks

class Samples {
  public:
    void AddTicks(std::int64_t ticks);  // a time between two Now()s
    void Add(double value) { values_.push_back(value); }

    bool Empty() const { return values_.empty(); }
    std::size_t Count() const { return values_.size(); }
    // Nearest-rank percentiles; the median averaged for an even count.
    double Median() const;
    double P90() const { return Percentile(0.90); }
    double P99() const { return Percentile(0.99); }

  private:
    double Percentile(double fraction) const;
    std::vector<double> Sorted() const;
    std::vector<double> values_;
};

}  // namespace brevon::bench

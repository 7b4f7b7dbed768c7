#include "tools/bench/Samples.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace brevon::bench {
namespace {

double MicrosecondsPerTick() {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return 1e6 / static_cast<double>(frequency.QuadPart);
}

}  // namespace

std::int64_t Now() {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

void Samples::AddTicks(std::int64_t ticks) {
    static const double scale = MicrosecondsPerTick();
    values_.push_back(static_cast<double>(ticks) * scale);
}

std::vector<double> Samples::Sorted() const {
    std::vector<double> values = values_;
    std::sort(values.begin(), values.end());
    return values;
}

double Samples::Median() const {
    const std::vector<double> values = Sorted();
    if (values.empty()) return 0;
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Samples::Percentile(double fraction) const {
    const std::vector<double> values = Sorted();
    if (values.empty()) return 0;
    const auto rank =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    return values[std::max<std::size_t>(rank, 1) - 1];
}

}  // namespace brevon::bench

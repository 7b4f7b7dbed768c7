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

std::vector<double> Samples::Sorted() const {
    static const double scale = MicrosecondsPerTick();
    std::vector<double> values;
    values.reserve(ticks_.size());
    for (const std::int64_t ticks : ticks_) values.push_back(static_cast<double>(ticks) * scale);
    std::sort(values.begin(), values.end());
    return values;
}

double Samples::Median() const {
    const std::vector<double> values = Sorted();
    if (values.empty()) return 0;
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Samples::Min() const {
    const std::vector<double> values = Sorted();
    return values.empty() ? 0 : values.front();
}

double Samples::P90() const {
    const std::vector<double> values = Sorted();
    if (values.empty()) return 0;
    const auto rank = static_cast<std::size_t>(std::ceil(0.9 * static_cast<double>(values.size())));
    return values[std::max<std::size_t>(rank, 1) - 1];
}

}  // namespace brevon::bench

#include "tools/bench/Table.h"

#include <cstdio>
#include <utility>

namespace brevon::bench {
namespace {

std::string Figure(double value) {
    char text[32];
    std::snprintf(text, sizeof text,
                  value >= 1000 || value == static_cast<long long>(value) ? "%.0f" : "%.1f", value);
    return text;
}

}  // namespace

void Table::Add(std::string name, std::string unit, Samples samples) {
    rows_.push_back({std::move(name), std::move(unit), std::move(samples), "-"});
}

void Table::Add(std::string name, std::string unit, Samples samples, std::string floorName,
                Samples floor) {
    char ratio[32] = "-";
    if (floor.Median() > 0)
        std::snprintf(ratio, sizeof ratio, "%.2f", samples.Median() / floor.Median());
    rows_.push_back({std::move(name), unit, std::move(samples), ratio});
    rows_.push_back({"    floor: " + floorName, std::move(unit), std::move(floor), ""});
}

void Table::Print(bool heading, int nameWidth) const {
    if (heading) {
        std::printf("%-*s %-8s %10s %10s %10s %7s\n", nameWidth, "", "unit", "median", "p90", "p99",
                    "ratio");
    }
    for (const Row& row : rows_) {
        std::printf("%-*s %-8s %10s %10s %10s %7s\n", nameWidth, row.name.c_str(), row.unit.c_str(),
                    Figure(row.samples.Median()).c_str(), Figure(row.samples.P90()).c_str(),
                    Figure(row.samples.P99()).c_str(), row.ratio.c_str());
    }
    std::fflush(stdout);
}

}  // namespace brevon::bench

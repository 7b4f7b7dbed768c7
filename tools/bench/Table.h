#pragma once
// The benchmark's one table: each row with its median, p90 and p99 and, where it has one, the
// ratio of its median to the median of its floor, measured in the same run. A floor is shown
// as a row of its own, indented under the rows it serves.
#include <string>
#include <vector>

#include "tools/bench/Samples.h"

namespace brevon::bench {

class Table {
  public:
    // `unit` says what the figures count: "us", "bytes", "handles", ...
    void Add(std::string name, std::string unit, Samples samples);
    // The same, with the median's ratio to that of `floor`, which is shown below it.
    void Add(std::string name, std::string unit, Samples samples, std::string floorName,
             Samples floor);
    // Names in a column `nameWidth` characters wide, so that tables printed one after the
    // other line up as one.
    void Print(bool heading, int nameWidth = 86) const;

  private:
    struct Row {
        std::string name, unit;
        Samples samples;
        std::string ratio;
    };
    std::vector<Row> rows_;
};

}  // namespace brevon::bench

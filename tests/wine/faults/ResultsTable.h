#pragma once
// One line per scenario of a sweep or a table of cases, printed to stdout together at the end
// of the run (and each line as soon as it is known), ready to paste:
//   | scenario | group | cases k | faults met | survived | crashes | references left | ... |
// A run that leaves something is made again once, and the repeat is judged (see CheckedRun.h).
#include <string>

namespace brevon::faults {

struct ResultRow {
    std::string scenario;
    std::string group;          // "host", "watchers" or "platform"
    long cases = 0;             // runs made, the one without a fault included
    long faultsMet = 0;         // runs in which the armed call came
    std::string survived;       // calls whose failure the add-in rightly took in its stride
    long crashes = 0;           // processor exceptions during the runs
    long referencesLeft = 0;    // the most any run left on the host's objects after disconnect
    long long handlesLeft = 0;  // the most kernel handles any run left (by absolute value)
    long long gdiLeft = 0;
    long long windowsLeft = 0;
    long long menusLeft = 0;
    long repeated = 0;  // runs made again because a platform cache filled during the first
};

void AddResult(const ResultRow& row);
// The whole table, if any line was added.
void PrintResults();

}  // namespace brevon::faults

#include "tests/wine/faults/ResultsTable.h"

#include <cstdio>
#include <vector>

namespace brevon::faults {
namespace {

std::vector<ResultRow>& Rows() {
    static std::vector<ResultRow> rows;
    return rows;
}

constexpr char kHeader[] =
    "| scenario | group | cases k | faults met | survived | crashes | references left | "
    "handles left | GDI left | windows left | menus left | runs repeated |\n"
    "|---|---|---|---|---|---|---|---|---|---|---|---|\n";

void Print(const ResultRow& row) {
    std::printf("| %s | %s | %ld | %ld | %s | %ld | %ld | %lld | %lld | %lld | %lld | %ld |\n",
                row.scenario.c_str(), row.group.c_str(), row.cases, row.faultsMet,
                row.survived.empty() ? "-" : row.survived.c_str(), row.crashes, row.referencesLeft,
                row.handlesLeft, row.gdiLeft, row.windowsLeft, row.menusLeft, row.repeated);
}

}  // namespace

void AddResult(const ResultRow& row) {
    Rows().push_back(row);
    std::printf("result ");
    Print(row);
    std::fflush(stdout);
}

void PrintResults() {
    if (Rows().empty()) return;
    std::printf("\n%s", kHeader);
    for (const ResultRow& row : Rows()) Print(row);
    std::fflush(stdout);
}

}  // namespace brevon::faults

#pragma once
// What one check of a station found, in words for the technician at the station.
#include <string>
#include <string_view>
#include <vector>

namespace brevon::check {

enum class Outcome {
    Ok,
    Problem,
    // Worth knowing, but not a problem of the add-in's own (the host may not be installed yet).
    Note,
};

struct CheckResult {
    // A stable name for programs that collect the answers ("arm-software-entry").
    std::string name;
    Outcome outcome = Outcome::Ok;
    // What was found, with the paths and values it was found at.
    std::wstring detail;
    // What to do about a problem; empty when there is nothing to do.
    std::wstring advice;
    // The user a per-user check is about ("STATION-7\\technician" and "S-1-5-21-..."); empty
    // for the checks of the station.
    std::wstring userName{};
    std::wstring userSid{};
};

struct StationReport {
    std::wstring station;
    std::wstring user;
    std::wstring checkVersion;
    // "32-bit Windows", or "64-bit Windows with the add-in in its 32-bit layer".
    std::wstring platform;
    std::vector<CheckResult> checks;
    // When the check ran, in UTC: "2027-01-04T00:17:26Z".
    std::wstring time{};
};

// The check named `name` among `checks`; nothing when it was not made.
const CheckResult* Find(const std::vector<CheckResult>& checks, std::string_view name);
// Whether the check named `name` was made and found a problem.
bool FoundProblem(const std::vector<CheckResult>& checks, std::string_view name);

// 0 when every check is ok (notes do not count), 1 when any found a problem.
int ExitStatusOf(const StationReport& report);

}  // namespace brevon::check

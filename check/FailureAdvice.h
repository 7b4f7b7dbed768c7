#pragma once
// What one of the add-in's failure lines means to a technician at the station, and what to do.
#include <cstdint>
#include <optional>
#include <string>

#include "check/AddInDebugLine.h"

namespace brevon::check {

struct FailureExplained {
    std::wstring says;
    std::wstring advice;  // empty when nothing needs doing
    // False for a line that tells of a fallback rather than a failure.
    bool failure = true;
};

// `partChangeFile` is the file the add-in watches, named in the advice.
FailureExplained ExplainFailure(const AddInDebugLine& line, const std::wstring& partChangeFile);

// What the watch found at the places a not-opened line names, looked at just after it came.
struct PartPlaces {
    // Nothing when the parts directory did not answer within the watch's bound (then nothing
    // below is known) or the line does not say it.
    std::optional<bool> directoryExists;
    bool folderExists = false;
    bool documentExists = false;
};

// A part that the add-in did not open although no call failed: a failure of the part change,
// with the part's folder, its document and the parts directory named. `boundMilliseconds` is
// how long the watch waited for the parts directory.
FailureExplained ExplainPartNotOpened(const PartNotOpenedLine& line, const PartPlaces& places,
                                      std::int64_t boundMilliseconds);

// "access denied", "the file is in use by another program", ...; "status 0x8000FFFF" for one
// without words here.
std::wstring StatusInWords(std::uint32_t status);

}  // namespace brevon::check

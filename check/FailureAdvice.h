#pragma once
// What one of the add-in's failure lines means to a technician at the station, and what to do.
#include <cstdint>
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

// "access denied", "the file is in use by another program", ...; "status 0x8000FFFF" for one
// without words here.
std::wstring StatusInWords(std::uint32_t status);

}  // namespace brevon::check

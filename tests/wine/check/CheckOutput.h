#pragma once
// Reading what a started station check prints, with a bound: a check that hangs fails its
// case with what it printed so far instead of holding the test until CTest's timeout.
#include <windows.h>

#include <string>

namespace brevon::testing {

// How long a check may run in these tests: the slowest check (a parts directory that does
// not answer) ends within seconds.
constexpr DWORD kCheckRunLimitMilliseconds = 60000;

// Everything written to the pipe's `readEnd` until the check (`process`) closes it. A check
// still running after `limitMilliseconds` is ended and the case fails, naming what it printed.
std::string ReadCheckOutput(HANDLE readEnd, HANDLE process,
                            DWORD limitMilliseconds = kCheckRunLimitMilliseconds);

// Waits for `process` to end; one still running after `limitMilliseconds` is ended and the
// case fails. Its exit status, or 99 when it had to be ended.
DWORD WaitForCheck(HANDLE process, DWORD limitMilliseconds = kCheckRunLimitMilliseconds);

}  // namespace brevon::testing

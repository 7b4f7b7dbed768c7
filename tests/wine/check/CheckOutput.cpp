/*
 * Bounds how long a test waits for a child process, both while reading its pipe and while waiting
 * for its end. Where the time runs out, both functions go through EndCheck, which terminates the
 * process and records a failure without leaving the caller. Control then returns as usual, so the
 * caller still closes its handles and ReadCheckOutput still returns what it gathered.
 */
#include "tests/wine/check/CheckOutput.h"

#include <gtest/gtest.h>

namespace brevon::testing {

namespace {

constexpr DWORD kEndedStatus = 99;

void EndCheck(HANDLE process, DWORD limitMilliseconds, const std::string& printed) {
    TerminateProcess(process, kEndedStatus);
    WaitForSingleObject(process, 5000);
    ADD_FAILURE() << "BrevonCheck did not end within " << limitMilliseconds / 1000
                  << " s; what it printed so far:\n"
                  << printed;
}

}  // namespace

std::string ReadCheckOutput(HANDLE readEnd, HANDLE process, DWORD limitMilliseconds) {
    std::string output;
    const ULONGLONG deadline = GetTickCount64() + limitMilliseconds;
    // Polled, not a blocking read: a blocking read cannot be given up on once the time is out.
    for (;;) {
        DWORD available = 0;
        // Peeking fails once the write end is closed everywhere and nothing is left to read, the
        // ordinary way out of the loop.
        if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) break;
        if (available > 0) {
            char buffer[4096];
            DWORD read = 0;
            if (!ReadFile(readEnd, buffer, available < sizeof buffer ? available : sizeof buffer,
                          &read, nullptr))
                break;
            output.append(buffer, read);
            continue;
        }
        if (GetTickCount64() >= deadline) {
            EndCheck(process, limitMilliseconds, output);
            break;
        }
        Sleep(10);
    }
    return output;
}

DWORD WaitForCheck(HANDLE process, DWORD limitMilliseconds) {
    DWORD exitStatus = kEndedStatus;
    if (WaitForSingleObject(process, limitMilliseconds) != WAIT_OBJECT_0)
        EndCheck(process, limitMilliseconds, "(its output went to a file)");
    else
        GetExitCodeProcess(process, &exitStatus);
    return exitStatus;
}

}  // namespace brevon::testing

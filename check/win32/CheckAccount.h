#pragma once
// Whom the check runs as, for deciding what it may touch on other users' behalf.
#include <string>
#include <vector>

namespace brevon::check {

struct CheckAccount {
    std::wstring sid;            // the token's user, "S-1-5-..."
    bool systemAccount = false;  // LocalSystem (S-1-5-18)
    bool elevated = false;       // an administrator's full token, or the system account
    bool administrator = false;  // its token holds the Administrators group, enabled
};

// Read once from the process's token.
const CheckAccount& TheCheckAccount();

// Flags for CreateFileW on a file of the station: a pipe server named by the path may only
// identify the check, never act as it; when elevated, a link at the path itself is opened as
// the link, not followed.
unsigned long StationFileFlags();

}  // namespace brevon::check

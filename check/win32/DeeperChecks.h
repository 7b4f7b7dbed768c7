#pragma once
// The checks that look deeper than a file's presence: the rights the folder's security gives,
// how long the parts directory takes to answer, and what a waiting part-change file holds.
// None of them writes anything or hinders another program.
#include <chrono>
#include <string>

#include "check/CheckResult.h"

namespace brevon::check {

// Whether the user running the check may create, read and delete files in `armdata`, from
// the folder's security (and the waiting file's, if there is one): nothing is written there.
CheckResult ArmdataRights(const std::wstring& armdata, const std::wstring& partChangeFile);

// How long `directory` takes to answer whether it exists, asked on a worker thread: a note
// above one second, a problem when no answer came within `bound`.
CheckResult PartsDirectoryAnswer(const std::wstring& directory, std::chrono::milliseconds bound);

// The waiting part-change file's encoding and the part name the add-in would take from it,
// read with every sharing allowed, so that a writer is never held up.
CheckResult WaitingPartChangeFile(const std::wstring& path);

}  // namespace brevon::check

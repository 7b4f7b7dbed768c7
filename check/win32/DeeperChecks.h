#pragma once
// The checks that look deeper than a file's presence: the rights the folder's security gives,
// how long the parts directory takes to answer, and what a waiting part-change file holds.
// None of them writes anything or hinders another program.
#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

#include "check/CheckResult.h"

namespace brevon::check {

// Whether the user running the check may create, read and delete files in `armdata`, from
// the folder's security (and the waiting file's, if there is one): nothing is written there.
// A waiting file that is read-only cannot be deleted whatever the rights, and the line says so.
CheckResult ArmdataRights(const std::wstring& armdata, const std::wstring& partChangeFile,
                          bool partChangeFileReadOnly);

// A network share a path is on: "\\server\share", or a mapped drive's root.
struct NetworkShare {
    std::wstring root;
    // "the server 192.0.2.1", "the server of network drive P:"
    std::wstring server;
};

// Whether `directory` exists, asked as the add-in asks, on a worker thread that is waited for
// at most `bound`; a directory on the network that is not there is asked for at its share.
struct DirectoryAnswer {
    std::wstring directory;
    std::chrono::milliseconds bound{0};
    bool answered = false;
    std::chrono::milliseconds took{0};
    bool exists = false;
    DWORD error = 0;
    std::optional<NetworkShare> share;
    // False when the directory is missing and its share cannot be reached either.
    bool shareReached = true;
    DWORD shareError = 0;
    bool ServerNotReached() const { return answered && !exists && share && !shareReached; }
};
DirectoryAnswer AskDirectory(const std::wstring& directory, std::chrono::milliseconds bound);

// How long the directory took to answer: a note above one second, a problem when no answer
// came within the bound (naming the server of a network path).
CheckResult PartsDirectoryAnswer(const DirectoryAnswer& answer);

// The parts-directory line of a directory whose server was not reached; `head` names the
// user and the directory.
CheckResult ServerNotReached(const std::wstring& head, const DirectoryAnswer& answer);

// The waiting part-change file's encoding and the part name the add-in would take from it,
// read with every sharing allowed, so that a writer is never held up.
CheckResult WaitingPartChangeFile(const std::wstring& path);

}  // namespace brevon::check

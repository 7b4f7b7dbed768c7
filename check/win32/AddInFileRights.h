#pragma once
// Who may change the registered add-in file and its folder: a file that an ordinary user can
// replace is loaded by every user's host, and by this check.
#include <optional>
#include <string>

#include "check/CheckResult.h"

namespace brevon::check {

struct AddInFileRightsFinding {
    // The line to show; nothing when only administrators can change the file and its folder.
    std::optional<CheckResult> line;
    // The file is not to be loaded into this check: others may change it, and the check runs
    // elevated or as the system account, whose rights their code would get.
    bool doNotLoad = false;
};

AddInFileRightsFinding AddInFileRights(const std::wstring& serverPath);

}  // namespace brevon::check

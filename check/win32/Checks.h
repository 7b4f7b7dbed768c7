#pragma once
// The checks of a station, each adding its findings to `out`. None changes anything: keys
// are opened for reading, files for their attributes, the add-in is created and released.
#include <string>
#include <vector>

#include "check/CheckResult.h"

namespace brevon::check {

// Registration of the class and its identifier, the server file (and whether it is the one
// beside this program), its signature, its creation, its type library.
void CheckAddIn(std::vector<CheckResult>& out);
// The host's add-in manager library and file watcher class: notes, since the host may come
// later.
void CheckHostParts(std::vector<CheckResult>& out);
// The arm software's registry entry, its folders and the part-change file.
void CheckArmSoftware(std::vector<CheckResult>& out);
// The parts directory of the user running the check, or of every loaded user profile.
void CheckPartsDirectories(std::vector<CheckResult>& out, bool everyUser);
// Which file services the add-in would use.
void CheckFileServices(std::vector<CheckResult>& out);
// The document the add-in would open for `partName`, with the current user's setting.
void CheckPart(std::vector<CheckResult>& out, const std::wstring& partName);

}  // namespace brevon::check

#pragma once
// Another user's parts directory, seen from the check's account: a path that would make the
// check reach out to a server or a device for that user is shown, not asked about.
#include <optional>
#include <string>

#include "check/CheckResult.h"

namespace brevon::check {

// The note to show instead of asking about `directory`, a profile's setting that is not the
// check's own user's; nothing when it is a path on a local fixed drive that leads through no
// link to anything else. `head` is the line's beginning ("Parts directory of user ...: ...").
std::optional<CheckResult> NotAskedAbout(const std::wstring& directory, const std::wstring& head,
                                         const std::wstring& account);

}  // namespace brevon::check

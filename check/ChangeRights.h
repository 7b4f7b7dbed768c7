#pragma once
// Who besides the administrators may change a file or a folder, from its security descriptor in
// the platform's text form (SDDL: owner, and the list of entries): the add-in file that every
// user's host loads must be one that only administrators can replace.
#include <string>
#include <vector>

namespace brevon::check {

enum class ObjectKind { File, Folder };

struct ChangeRights {
    // Whoever else may change it, as shown: "Users", "Everyone", "INTERACTIVE",
    // "Authenticated Users", a security identifier, or "its owner S-1-..." (an owner may always
    // change the entries). Empty when only administrators can.
    std::vector<std::wstring> others;
    // Each of them one of `ownSids` (the per-user package's own file, that user's).
    bool onlyOwn = false;
    // The text could not be read: nothing is known.
    bool unreadable = false;
};

// `administrators`: identifiers that count as administrators here besides the built-in ones
// (Administrators, SYSTEM, TrustedInstaller), such as the check's own user when its token is an
// administrator's. `ownSids`: the identifiers of the user the check runs as.
ChangeRights WhoMayChange(const std::wstring& sddl, ObjectKind kind,
                          const std::vector<std::wstring>& administrators,
                          const std::vector<std::wstring>& ownSids);

}  // namespace brevon::check

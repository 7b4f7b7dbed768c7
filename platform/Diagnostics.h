#pragma once
// What the add-in tells whoever looks after the station about a named part that it did not
// open although no call failed: the host's box tells the user at the moment, this is what is
// left for later (the debugger output).
#include <string>

namespace brevon {

enum class UnopenedReason {
    NoDocument,             // no file at the part's document path
    OutsidePartsDirectory,  // the name leads out of the parts directory, or names no file
};

class Diagnostics {
  public:
    virtual ~Diagnostics() = default;
    // A report that cannot be written changes nothing the host sees, so this never fails.
    virtual void PartNotOpened(const std::wstring& partName, const std::wstring& documentPath,
                               UnopenedReason reason) noexcept = 0;
    // A named part whose document the host opened and ran its commands on: nothing is told
    // unless the site asked for it.
    virtual void PartOpened(const std::wstring& /*partName*/,
                            const std::wstring& /*documentPath*/) noexcept {}
};

// The platform's writer, shared by every add-in object. Each platform build defines it once;
// the native tests pass their own instead.
Diagnostics& PlatformDiagnostics();

}  // namespace brevon

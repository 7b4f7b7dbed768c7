#pragma once
// The part-directory dialog as its caller sees it.

namespace brevon {

class AppSettingsDialog {
  public:
    virtual ~AppSettingsDialog() = default;
    // Shows the dialog modally, without an owner, and returns once it is closed. A failure
    // inside one of its events (other than the caught drive change) closes it and is
    // rethrown here.
    virtual void ShowModal() = 0;
};

}  // namespace brevon

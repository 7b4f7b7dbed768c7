#pragma once
// The part-directory dialog's behaviour, over its view.
#include <string>

#include "platform/SettingsStore.h"
#include "settings/AppSettingsView.h"

namespace brevon {

class frmAppSettings {
  public:
    // `moduleFolder` is the folder that holds the component's own module file.
    frmAppSettings(AppSettingsView& view, SettingsStore& settings, std::wstring moduleFolder);

    void Form_Load();
    void drive1_Change();  // the one handler that catches a failure
    void Dir1_Change();
    void OKButton_Click();
    void CancelButton_Click();

  private:
    AppSettingsView& view_;
    SettingsStore& settings_;
    std::wstring moduleFolder_;
    // Set while the drive selector is put back after a failed move: the change that this
    // raises leaves the directory list where it is.
    bool restoringDrive_ = false;
};

}  // namespace brevon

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
};

}  // namespace brevon

#include "settings/frmAppSettings.h"

namespace brevon {

frmAppSettings::frmAppSettings(AppSettingsView& view, SettingsStore& settings,
                               std::wstring moduleFolder)
    : view_(view), settings_(settings), moduleFolder_(std::move(moduleFolder)) {}

void frmAppSettings::Form_Load() {}
void frmAppSettings::drive1_Change() {}
void frmAppSettings::Dir1_Change() {}
void frmAppSettings::OKButton_Click() {}
void frmAppSettings::CancelButton_Click() {}

}  // namespace brevon

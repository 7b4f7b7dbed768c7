#pragma once
// The part-directory dialog for the add-in: a fresh window at every showing.
#include <windows.h>

#include <string>

#include "platform/SettingsStore.h"
#include "settings/AppSettingsDialog.h"

namespace brevon::win32 {

class Win32AppSettingsDialog final : public AppSettingsDialog {
  public:
    // `moduleFolder`: the folder of the add-in's own module, whose drive the dialog opens on.
    // `instance`: the module that registers the window class.
    Win32AppSettingsDialog(SettingsStore& settings, std::wstring moduleFolder, HINSTANCE instance);

    void ShowModal() override;

  private:
    SettingsStore& settings_;
    std::wstring moduleFolder_;
    HINSTANCE instance_;
};

}  // namespace brevon::win32

#include "settings/win32/Win32AppSettingsDialog.h"

#include <utility>

#include "settings/win32/AppSettingsWindow.h"

namespace brevon::win32 {

Win32AppSettingsDialog::Win32AppSettingsDialog(SettingsStore& settings, std::wstring moduleFolder,
                                               HINSTANCE instance)
    : settings_(settings), moduleFolder_(std::move(moduleFolder)), instance_(instance) {}

void Win32AppSettingsDialog::ShowModal() {
    // Loaded when shown, unloaded when closed: nothing carries over to the next showing.
    AppSettingsWindow window(instance_, settings_, moduleFolder_);
    window.RunModal();
}

}  // namespace brevon::win32

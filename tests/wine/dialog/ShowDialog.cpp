// show-dialog: shows the part-directory dialog as the add-in would when loaded from
// C:\Program Files\Brevon, prints "shown <left> <top> <width> <height>" once the window is
// on the screen, and after it closes what OK stored, if anything.
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "core/Failure.h"
#include "lookup/mRegistryStuff.h"
#include "platform/SettingsStore.h"
#include "settings/win32/AppSettingsWindow.h"
#include "settings/win32/Win32AppSettingsDialog.h"
#include "tests/wine/support/HexStatus.h"

namespace {

class MemoryStore final : public brevon::SettingsStore {
  public:
    std::map<std::wstring, std::wstring> values;

    std::wstring GetSetting(const std::wstring& app, const std::wstring& section,
                            const std::wstring& key, const std::wstring& fallback) override {
        const auto found = values.find(app + L"\\" + section + L"\\" + key);
        return found == values.end() ? fallback : found->second;
    }
    void SaveSetting(const std::wstring& app, const std::wstring& section, const std::wstring& key,
                     const std::wstring& value) override {
        values[app + L"\\" + section + L"\\" + key] = value;
    }
};

void ReportWhenShown() {
    for (int tries = 0; tries < 1000; ++tries) {
        HWND window =
            FindWindowW(brevon::win32::kAppSettingsWindowClass, brevon::win32::kAppSettingsCaption);
        if (window && IsWindowVisible(window)) {
            Sleep(700);  // let it paint
            RECT frame{};
            GetWindowRect(window, &frame);
            std::printf("shown %ld %ld %ld %ld\n", frame.left, frame.top, frame.right - frame.left,
                        frame.bottom - frame.top);
            std::fflush(stdout);
            return;
        }
        Sleep(20);
    }
    std::printf("not shown\n");
    std::fflush(stdout);
}

}  // namespace

int main() {
    // Something to look at in the directory list.
    for (const wchar_t* folder :
         {L"C:\\Ruza", L"C:\\Ruza\\Parts", L"C:\\Ruza\\Parts\\P100", L"C:\\Ruza\\Parts\\P200"}) {
        CreateDirectoryW(folder, nullptr);
    }
    MemoryStore store;
    brevon::win32::Win32AppSettingsDialog dialog(store, L"C:\\Program Files\\Brevon",
                                                 GetModuleHandleW(nullptr));
    std::thread reporter(ReportWhenShown);
    int status = 0;
    try {
        dialog.ShowModal();
    } catch (...) {
        status = 1;
        std::printf("failed: %s\n",
                    brevon::testing::HexStatus(brevon::StatusOfCurrentException()).c_str());
    }
    reporter.join();
    for (const auto& [key, value] : store.values) {
        std::printf("stored %ls = \"%ls\"\n", key.c_str(), value.c_str());
    }
    std::printf("sPartDirectory = \"%ls\"\n", brevon::mRegistryStuff::sPartDirectory().c_str());
    return status;
}

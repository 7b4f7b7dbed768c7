#pragma once
// The part-directory dialog as a real window: its controls are the presenter's view.
#include <windows.h>

#include <exception>
#include <string>
#include <vector>

#include "platform/SettingsStore.h"
#include "platform/win32/com/Unique.h"
#include "settings/AppSettingsView.h"
#include "settings/frmAppSettings.h"
#include "settings/win32/DirectoryListing.h"
#include "settings/win32/MachineDrives.h"

namespace brevon::win32 {

inline constexpr wchar_t kAppSettingsCaption[] = L"Brevon Parts Directory";
inline constexpr wchar_t kAppSettingsWindowClass[] = L"BrevonAppSettingsWindow";

// Control identifiers. None is IDOK or IDCANCEL: the dialog keys (Enter, Escape) that
// IsDialogMessage turns into those commands must press no button. Enter and Space press a
// button that has the focus, as in every dialog: while it has it, it is drawn and pressed as
// the default push button.
enum AppSettingsControl : int {
    kOKButton = 100,
    kCancelButton,
    kLabel1,
    kTxtPartPath,
    kDrive1,
    kDir1,
    kLabel2,
    kLabel3,
};

// One showing of the dialog: created, shown, run and destroyed by RunModal.
class AppSettingsWindow final : public AppSettingsView {
  public:
    AppSettingsWindow(HINSTANCE instance, SettingsStore& settings, std::wstring moduleFolder);
    ~AppSettingsWindow() override;
    AppSettingsWindow(const AppSettingsWindow&) = delete;
    AppSettingsWindow& operator=(const AppSettingsWindow&) = delete;

    // Shows the window without an owner and pumps the thread's messages until it is closed.
    // A failure inside one of its events closes it and is rethrown once the window is gone.
    // A WM_QUIT closes it too and is posted again for the caller's loop.
    void RunModal();

    void SetDrive(const std::wstring& drive) override;
    std::wstring Drive() const override;
    void SetDirectoryPath(const std::wstring& path) override;
    std::wstring DirectoryPath() const override;
    void SetPathText(const std::wstring& text) override;
    std::wstring PathText() const override;
    void Close() override;

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Command(int id, int code);
    void Create();
    void CreateControls();
    void FillDrives();
    int DriveIndex(wchar_t letter) const;
    void ShowDirectory(const std::wstring& directory, const std::vector<DirectoryEntry>& entries);
    bool MoveTo(const std::wstring& path);
    void DriveSelected();
    void OpenSelectedFolder();
    bool IsEnterInDirectoryList(const MSG& message) const;
    void ShowFocusedButtonAsDefault();
    void MeasureFolderItem(MEASUREITEMSTRUCT& item) const;
    void DrawFolderItem(const DRAWITEMSTRUCT& item) const;
    void EventFailed(std::exception_ptr failure) noexcept;
    HWND Control(int id) const { return GetDlgItem(window_, id); }
    int PixelsX(int twips) const { return MulDiv(twips, dpiX_, 1440); }
    int PixelsY(int twips) const { return MulDiv(twips, dpiY_, 1440); }

    HINSTANCE instance_;
    frmAppSettings presenter_;
    int dpiX_ = 96;
    int dpiY_ = 96;
    UniqueFont boldFont_;
    UniqueFont captionFont_;
    UniqueFont plainFont_;
    HWND window_ = nullptr;
    HWND lastFocus_ = nullptr;
    HWND shownFocus_ = nullptr;  // the focus as the buttons' look last followed it
    bool closed_ = false;
    std::exception_ptr failure_;

    std::vector<DriveEntry> drives_;
    wchar_t drive_ = L'\0';  // the drive selector's drive
    std::wstring directory_;
    std::vector<DirectoryEntry> entries_;
};

}  // namespace brevon::win32

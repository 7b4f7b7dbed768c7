#include "settings/frmAppSettings.h"

#include <new>
#include <utility>

#include "core/Failure.h"
#include "lookup/mRegistryStuff.h"
#include "settings/PartDirectorySetting.h"

namespace brevon {
namespace {

// "C:\" of "C:\Program Files\Brevon"; the empty text when there is no backslash at all.
std::wstring UpToFirstBackslash(const std::wstring& path) {
    const auto backslash = path.find(L'\\');
    return backslash == std::wstring::npos ? std::wstring() : path.substr(0, backslash + 1);
}

class SetForScope {
  public:
    explicit SetForScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~SetForScope() { flag_ = false; }
    SetForScope(const SetForScope&) = delete;
    SetForScope& operator=(const SetForScope&) = delete;

  private:
    bool& flag_;
};

}  // namespace

frmAppSettings::frmAppSettings(AppSettingsView& view, SettingsStore& settings,
                               std::wstring moduleFolder)
    : view_(view), settings_(settings), moduleFolder_(std::move(moduleFolder)) {}

void frmAppSettings::Form_Load() {
    view_.SetDrive(UpToFirstBackslash(moduleFolder_));
}

void frmAppSettings::drive1_Change() {
    if (restoringDrive_) return;
    bool moved = true;
    try {
        view_.SetDirectoryPath(view_.Drive());
    } catch (const std::bad_alloc&) {
        throw;  // not the drive's fault: it goes on to the caller
    } catch (...) {
        // A drive without a medium, say: whatever the view threw for it.
        moved = false;
    }
    if (moved) return;

    // Outside the handler above: a failure here is not caught.
    const SetForScope restoring(restoringDrive_);
    view_.SetDrive(UpToFirstBackslash(view_.DirectoryPath()));
}

void frmAppSettings::Dir1_Change() {
    view_.SetPathText(view_.DirectoryPath());
}

void frmAppSettings::OKButton_Click() {
    // Taken as it stands: not validated, it may be empty or name no folder.
    const std::wstring text = view_.PathText();
    SavePartDirectory(settings_, text);
    mRegistryStuff::sPartDirectory() = text;
    view_.Close();
}

void frmAppSettings::CancelButton_Click() {
    view_.Close();
}

}  // namespace brevon

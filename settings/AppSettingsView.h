#pragma once
// The controls of the part-directory dialog, as its presenter drives them.
#include <string>

namespace brevon {

class AppSettingsView {
  public:
    virtual ~AppSettingsView() = default;
    // drive1: makes the drive that `drive` starts with ("C:\", "c:") current. A text that
    // names no drive (a network folder's "\") changes nothing; a drive the machine lacks
    // fails. Raises the drive change when the drive shown changes.
    virtual void SetDrive(const std::wstring& drive) = 0;
    // "C:"; the empty text while no drive is shown.
    virtual std::wstring Drive() const = 0;
    // Dir1: moves the directory list to `path` (a bare drive "C:" means that drive's current
    // directory); fails (throws) when it cannot be reached, e.g. a drive without a medium,
    // and then stays where it was. Raises the directory change when the path changes.
    virtual void SetDirectoryPath(const std::wstring& path) = 0;
    // The full path, without a trailing backslash except at a drive's root ("C:\").
    virtual std::wstring DirectoryPath() const = 0;
    // txtPartPath.
    virtual void SetPathText(const std::wstring& text) = 0;
    virtual std::wstring PathText() const = 0;
    // Ends the modal loop and unloads the dialog.
    virtual void Close() = 0;
};

}  // namespace brevon

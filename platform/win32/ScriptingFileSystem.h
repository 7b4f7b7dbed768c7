#pragma once
// The platform's scripting file-system object (Scripting.FileSystemObject) behind the
// file-system port, and the factory that falls back on our own object where it is missing.
#include <windows.h>

#include <memory>

#include "platform/FileSystem.h"
#include "platform/win32/com/EventLog.h"

namespace brevon::win32 {

// A new scripting object; fails with the status of its creation or of the request for its
// IFileSystem3 interface.
std::shared_ptr<FileSystem> CreateScriptingFileSystem();

// The file services the factory chooses, and why: the scripting object when it can be
// created (status S_OK), else our own Win32FileSystem with the status of the attempt.
struct FileServicesChoice {
    std::shared_ptr<FileSystem> fileSystem;
    HRESULT scriptingStatus = S_OK;
    bool Scripting() const noexcept { return SUCCEEDED(scriptingStatus); }
};
FileServicesChoice ChooseFileServices();

class ScriptingFileSystemFactory final : public FileSystemFactory {
  public:
    // The scripting object, asked for afresh at every call. Where it cannot be created, for
    // whatever reason (not registered, blocked, ...), our own Win32FileSystem serves instead,
    // and that is written once to the debugger output (and to `events`).
    explicit ScriptingFileSystemFactory(EventLog* events = nullptr) noexcept : events_(events) {}

    std::shared_ptr<FileSystem> Create() override;

  private:
    EventLog* events_;
};

}  // namespace brevon::win32

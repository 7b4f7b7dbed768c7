#pragma once
// The platform's scripting file-system object (Scripting.FileSystemObject), used by member
// name through its IFileSystem3 interface.
#include "platform/FileSystem.h"

namespace brevon::win32 {

class ScriptingFileSystemFactory final : public FileSystemFactory {
  public:
    // Creates a new file-system object; fails with the status of the creation or of the
    // request for IFileSystem3.
    std::shared_ptr<FileSystem> Create() override;
};

}  // namespace brevon::win32

#pragma once
// The file operations the add-in makes, as the platform's scripting file-system object offers them.
#include <memory>
#include <string>

namespace brevon {

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    virtual bool FolderExists(const std::wstring& path) = 0;
    virtual bool FileExists(const std::wstring& path) = 0;
    // Never forced: a read-only file is not deleted and the call fails.
    virtual void RemoveFile(const std::wstring& path) = 0;
    // Opens for reading without creating, in ANSI text mode, reads the whole content and
    // closes the file before returning. An empty file reads as the empty text.
    virtual std::wstring ReadAllText(const std::wstring& path) = 0;
};

class FileSystemFactory {
  public:
    virtual ~FileSystemFactory() = default;
    // A new file-system object at every call.
    virtual std::shared_ptr<FileSystem> Create() = 0;
};

}  // namespace brevon

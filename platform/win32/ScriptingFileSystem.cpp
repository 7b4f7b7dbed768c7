#include "platform/win32/ScriptingFileSystem.h"

#include <objbase.h>

#include "core/Failure.h"
#include "core/Held.h"
#include "platform/win32/HeldFile.h"
#include "platform/win32/ScriptingErrors.h"
#include "platform/win32/ScriptingInterfaces.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/com/Boundary.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/Dispatch.h"

namespace brevon::win32 {

namespace {

// Through IFileSystem3's vtable: by member name, each call would first look its name up in
// the runtime's type information and convert its arguments (see tools/bench).
class ScriptingFileSystem final : public FileSystem {
  public:
    explicit ScriptingFileSystem(ComPtr<ScriptingFileSystem3> fileSystem)
        : fileSystem_(std::move(fileSystem)) {}

    bool FolderExists(const std::wstring& path) override {
        const Bstr text(path);
        VARIANT_BOOL exists = VARIANT_FALSE;
        Check(fileSystem_->FolderExists(text.Get(), &exists));
        return exists != VARIANT_FALSE;
    }

    bool FileExists(const std::wstring& path) override {
        const Bstr text(path);
        VARIANT_BOOL exists = VARIANT_FALSE;
        Check(fileSystem_->FileExists(text.Get(), &exists));
        return exists != VARIANT_FALSE;
    }

    void RemoveFile(const std::wstring& path) override {
        const Bstr text(path);
        Check(fileSystem_->DeleteFile(text.Get(), VARIANT_FALSE));
    }

    std::wstring ReadAllText(const std::wstring& path) override {
        const Bstr text(path);
        // The stream closes the file when it is released, before this returns.
        ComPtr<ScriptingTextStream> stream;
        const auto open = [&] {
            return fileSystem_->OpenTextFile(text.Get(), kForReading, VARIANT_FALSE, kTristateFalse,
                                             stream.Put());
        };
        HRESULT opened = open();
        if (FAILED(opened) && WaitedForHolderToLetGo(path)) opened = open();
        Check(opened);
        Bstr content;
        const HRESULT read = Require(stream).ReadAll(content.Put());
        // "Input past end of file": what ReadAll raises on an empty file.
        if (read == kScriptingEndOfFile) return std::wstring();
        Check(read);
        return TextOfBstr(content.Get());
    }

  private:
    ComPtr<ScriptingFileSystem3> fileSystem_;
};

}  // namespace

std::shared_ptr<FileSystem> CreateScriptingFileSystem() {
    ComPtr<IUnknown> object;
    Check(CoCreateInstance(kFileSystemObjectClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                           object.PutVoid()));
    ComPtr<ScriptingFileSystem3> fileSystem;
    Check(object.QueryInterface(kFileSystem3Iid, fileSystem));
    Require(fileSystem);
    return std::make_shared<ScriptingFileSystem>(std::move(fileSystem));
}

FileServicesChoice ChooseFileServices() {
    try {
        return {CreateScriptingFileSystem(), S_OK};
    } catch (const Failure& failure) {
        return {std::make_shared<Win32FileSystem>(), failure.status()};
    }
}

std::shared_ptr<FileSystem> ScriptingFileSystemFactory::Create() {
    FileServicesChoice choice = ChooseFileServices();
    if (!choice.Scripting())
        ReportFailure(L"Creating Scripting.FileSystemObject", choice.scriptingStatus,
                      "the add-in's own file-system object serves instead", events_);
    return std::move(choice.fileSystem);
}

}  // namespace brevon::win32

#include "platform/win32/ScriptingFileSystem.h"

#include <objbase.h>

#include "core/Failure.h"
#include "core/Held.h"
#include "platform/win32/ScriptingErrors.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/com/Boundary.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/Dispatch.h"

namespace brevon::win32 {

namespace {

// {0D43FE01-F093-11CF-8940-00A0C9054228}
constexpr CLSID kFileSystemObjectClsid = {
    0x0D43FE01, 0xF093, 0x11CF, {0x89, 0x40, 0x00, 0xA0, 0xC9, 0x05, 0x42, 0x28}};
// {2A0B9D10-4B87-11D3-A97A-00104B365C9F}
constexpr IID kFileSystem3Iid = {
    0x2A0B9D10, 0x4B87, 0x11D3, {0xA9, 0x7A, 0x00, 0x10, 0x4B, 0x36, 0x5C, 0x9F}};

constexpr long kForReading = 1;
constexpr long kTristateFalse = 0;

class ScriptingFileSystem final : public FileSystem {
  public:
    explicit ScriptingFileSystem(ComPtr<IDispatch> fileSystem)
        : fileSystem_(std::move(fileSystem)) {}

    bool FolderExists(const std::wstring& path) override {
        const Bstr text(path);
        return BoolOf(CallMethod(*fileSystem_, L"FolderExists", {TextArgument(text)}));
    }

    bool FileExists(const std::wstring& path) override {
        const Bstr text(path);
        return BoolOf(CallMethod(*fileSystem_, L"FileExists", {TextArgument(text)}));
    }

    void RemoveFile(const std::wstring& path) override {
        const Bstr text(path);
        CallMethod(*fileSystem_, L"DeleteFile", {TextArgument(text), BoolArgument(false)});
    }

    std::wstring ReadAllText(const std::wstring& path) override {
        const Bstr text(path);
        // The stream closes the file when it is released, before this returns.
        const ComPtr<IDispatch> stream =
            ObjectOf(CallMethod(*fileSystem_, L"OpenTextFile",
                                {TextArgument(text), I4Argument(kForReading), BoolArgument(false),
                                 I4Argument(kTristateFalse)}));
        try {
            return TextOf(CallMethod(Require(stream), L"ReadAll"));
        } catch (const Failure& failure) {
            // "Input past end of file": what ReadAll raises on an empty file.
            if (failure.status() == kScriptingEndOfFile) return std::wstring();
            throw;
        }
    }

  private:
    ComPtr<IDispatch> fileSystem_;
};

}  // namespace

std::shared_ptr<FileSystem> CreateScriptingFileSystem() {
    ComPtr<IUnknown> object;
    Check(CoCreateInstance(kFileSystemObjectClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                           object.PutVoid()));
    ComPtr<IDispatch> fileSystem;
    Check(object.QueryInterface(kFileSystem3Iid, fileSystem));
    Require(fileSystem);
    return std::make_shared<ScriptingFileSystem>(std::move(fileSystem));
}

std::shared_ptr<FileSystem> ScriptingFileSystemFactory::Create() {
    try {
        return CreateScriptingFileSystem();
    } catch (const Failure& failure) {
        ReportFailure(L"Creating Scripting.FileSystemObject", failure.status(),
                      "the add-in's own file-system object serves instead");
    }
    return std::make_shared<Win32FileSystem>();
}

}  // namespace brevon::win32

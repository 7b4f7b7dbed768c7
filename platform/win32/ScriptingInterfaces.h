#pragma once
// The scripting runtime's file-system interfaces (scrrun.dll), declared here in their vtable
// order, since the platform's headers here have none: IFileSystem3 and ITextStream, both dual.
// Called through the vtable, a call costs no member-name look-up and no argument conversion.
// Slots the add-in does not call keep their shape with plain pointers for the runtime's other
// objects.
#include <oaidl.h>

namespace brevon::win32 {

// {0D43FE01-F093-11CF-8940-00A0C9054228}
inline constexpr CLSID kFileSystemObjectClsid = {
    0x0D43FE01, 0xF093, 0x11CF, {0x89, 0x40, 0x00, 0xA0, 0xC9, 0x05, 0x42, 0x28}};
// {2A0B9D10-4B87-11D3-A97A-00104B365C9F}
inline constexpr IID kFileSystem3Iid = {
    0x2A0B9D10, 0x4B87, 0x11D3, {0xA9, 0x7A, 0x00, 0x10, 0x4B, 0x36, 0x5C, 0x9F}};

enum ScriptingIoMode : long { kForReading = 1, kForWriting = 2, kForAppending = 8 };
enum ScriptingTristate : long { kTristateTrue = -1, kTristateFalse = 0, kTristateUseDefault = -2 };

// ITextStream {53BAD8C1-E718-11CF-893D-00A0C9054228}
struct ScriptingTextStream : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_Line(long* line) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Column(long* column) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AtEndOfStream(VARIANT_BOOL* atEnd) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AtEndOfLine(VARIANT_BOOL* atEnd) = 0;
    virtual HRESULT STDMETHODCALLTYPE Read(long characters, BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadLine(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadAll(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE Write(BSTR text) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteLine(BSTR text) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteBlankLines(long lines) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(long characters) = 0;
    virtual HRESULT STDMETHODCALLTYPE SkipLine() = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};

// IFileSystem3 {2A0B9D10-4B87-11D3-A97A-00104B365C9F}, with IFileSystem's members first.
struct ScriptingFileSystem3 : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_Drives(IDispatch** drives) = 0;
    virtual HRESULT STDMETHODCALLTYPE BuildPath(BSTR path, BSTR name, BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDriveName(BSTR path, BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetParentFolderName(BSTR path, BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFileName(BSTR path, BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBaseName(BSTR path, BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetExtensionName(BSTR path, BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAbsolutePathName(BSTR path, BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTempName(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE DriveExists(BSTR drive, VARIANT_BOOL* exists) = 0;
    virtual HRESULT STDMETHODCALLTYPE FileExists(BSTR file, VARIANT_BOOL* exists) = 0;
    virtual HRESULT STDMETHODCALLTYPE FolderExists(BSTR folder, VARIANT_BOOL* exists) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDrive(BSTR drive, IDispatch** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFile(BSTR file, IDispatch** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFolder(BSTR folder, IDispatch** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSpecialFolder(long which, IDispatch** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE DeleteFile(BSTR files, VARIANT_BOOL force) = 0;
    virtual HRESULT STDMETHODCALLTYPE DeleteFolder(BSTR folders, VARIANT_BOOL force) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveFile(BSTR source, BSTR destination) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveFolder(BSTR source, BSTR destination) = 0;
    virtual HRESULT STDMETHODCALLTYPE CopyFile(BSTR source, BSTR destination,
                                               VARIANT_BOOL overwrite) = 0;
    virtual HRESULT STDMETHODCALLTYPE CopyFolder(BSTR source, BSTR destination,
                                                 VARIANT_BOOL overwrite) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateFolder(BSTR path, IDispatch** folder) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateTextFile(BSTR file, VARIANT_BOOL overwrite,
                                                     VARIANT_BOOL unicode,
                                                     ScriptingTextStream** stream) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenTextFile(BSTR file, long mode, VARIANT_BOOL create,
                                                   long format, ScriptingTextStream** stream) = 0;
    // IFileSystem3
    virtual HRESULT STDMETHODCALLTYPE GetStandardStream(long which, VARIANT_BOOL unicode,
                                                        ScriptingTextStream** stream) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFileVersion(BSTR file, BSTR* version) = 0;
};

}  // namespace brevon::win32

#include "tools/armsim/PartChangeWriter.h"

#include <windows.h>

#include "core/Failure.h"
#include "platform/win32/com/Unique.h"
#include "tests/wine/support/Handles.h"

namespace brevon::armsim {
namespace {

constexpr wchar_t kArmKey[] = L"Software\\Tarvik\\Orvanis\\2.2\\General";
constexpr wchar_t kArmValue[] = L"Directory";
constexpr wchar_t kArmdataFile[] = L"\\Armdata\\Brevon.txt";
constexpr char kLineEnd[] = "\r\n";

[[noreturn]] void FailWithLastError() {
    const DWORD error = GetLastError();
    Fail(HRESULT_FROM_WIN32(error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error));
}

std::string Ansi(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    if (size <= 0) FailWithLastError();
    std::string ansi(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), ansi.data(), size,
                        nullptr, nullptr);
    return ansi;
}

class File {
  public:
    File(const std::wstring& path, DWORD access, DWORD disposition)
        : handle_(CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {
        if (!handle_) FailWithLastError();
    }

    void Write(std::string_view content) {
        DWORD written = 0;
        if (!WriteFile(handle_.Get(), content.data(), static_cast<DWORD>(content.size()), &written,
                       nullptr)) {
            FailWithLastError();
        }
        if (written != content.size()) Fail(HRESULT_FROM_WIN32(ERROR_WRITE_FAULT));
    }

  private:
    testing::UniqueFile handle_;
};

void WriteWhole(const std::wstring& path, std::string_view content) {
    File(path, GENERIC_WRITE, CREATE_ALWAYS).Write(content);
}

}  // namespace

std::string PartChangeLine(std::wstring_view part, std::wstring_view prefix) {
    if (prefix.size() != 5 || prefix.find(L'\r') != std::wstring_view::npos) {
        Fail(kInvalidArgument);
    }
    return Ansi(prefix) + Ansi(part) + kLineEnd;
}

std::wstring PartChangeFile() {
    win32::UniqueKey key;
    const LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kArmKey, 0, KEY_READ, key.Put());
    if (opened != ERROR_SUCCESS) Fail(HRESULT_FROM_WIN32(static_cast<DWORD>(opened)));
    wchar_t folder[MAX_PATH] = {};
    DWORD size = sizeof folder - sizeof(wchar_t);
    DWORD type = 0;
    const LONG read = RegQueryValueExW(key.Get(), kArmValue, nullptr, &type,
                                       reinterpret_cast<BYTE*>(folder), &size);
    key.Reset();
    if (read != ERROR_SUCCESS) Fail(HRESULT_FROM_WIN32(static_cast<DWORD>(read)));
    if (type != REG_SZ) Fail(HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
    std::wstring path(folder, size / sizeof(wchar_t));
    while (!path.empty() && path.back() == L'\0') path.pop_back();
    return path + kArmdataFile;
}

void WritePartChange(const std::wstring& file, std::string_view content, WriteMethod method) {
    if (method == WriteMethod::Plain) {
        WriteWhole(file, content);
        return;
    }
    // The watcher looks at Brevon.txt only: the temporary name goes unnoticed until the rename.
    const std::wstring temporary = file + L".tmp";
    WriteWhole(temporary, content);
    if (!MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        Fail(HRESULT_FROM_WIN32(error));
    }
}

void WriteIncompleteLine(const std::wstring& file, std::wstring_view part,
                         std::wstring_view prefix) {
    std::string line = PartChangeLine(part, prefix);
    line.resize(line.size() - (sizeof kLineEnd - 1));
    WriteWhole(file, line);
}

void CompleteLine(const std::wstring& file) {
    File(file, FILE_APPEND_DATA, OPEN_EXISTING).Write(kLineEnd);
}

std::wstring Visible(std::string_view content) {
    std::wstring wide(content.size(), L'\0');
    if (!content.empty()) {
        const int size =
            MultiByteToWideChar(CP_ACP, 0, content.data(), static_cast<int>(content.size()),
                                wide.data(), static_cast<int>(wide.size()));
        wide.resize(static_cast<size_t>(size > 0 ? size : 0));
    }
    std::wstring text;
    for (const wchar_t c : wide) {
        if (c == L'\r') {
            text += L"\\r";
        } else if (c == L'\n') {
            text += L"\\n";
        } else {
            text += c;
        }
    }
    return text;
}

}  // namespace brevon::armsim

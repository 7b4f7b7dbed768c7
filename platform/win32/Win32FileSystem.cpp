#include "platform/win32/Win32FileSystem.h"

#include <windows.h>

#include <climits>
#include <string>

#include "core/Failure.h"
#include "platform/win32/CodePageText.h"
#include "platform/win32/HeldFile.h"
#include "platform/win32/ScriptingErrors.h"
#include "platform/win32/com/Unique.h"

namespace brevon::win32 {
namespace {

[[noreturn]] void FailWithLastError(SourcePlace raisedAt = SourcePlace::Here()) {
    Fail(ScriptingStatusOf(GetLastError()), raisedAt);
}

bool IsSeparator(wchar_t character) {
    return character == L'\\' || character == L'/';
}

// What comes before the last part of `path`, to which each name found for it is appended:
// up to and including the separator (or the drive's colon) before that part.
std::wstring FolderPrefixOf(const std::wstring& path) {
    std::size_t end = path.size();
    while (end > 0 && IsSeparator(path[end - 1])) --end;  // the part's own trailing separators
    while (end > 0 && !IsSeparator(path[end - 1]) && !(end == 2 && path[1] == L':')) --end;
    return path.substr(0, end);
}

DWORD AttributesOf(const std::wstring& path) {
    return GetFileAttributesW(path.c_str());
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A path that names one file, if any: no wildcard in its last part (the system's search also
// takes <, > and " as wildcards), no separator at its end, short enough for any buffer.
bool IsPlainPath(const std::wstring& path) {
    if (path.empty() || IsSeparator(path.back()) || path.size() + 1 >= MAX_PATH) return false;
    std::size_t start = path.size();
    while (start > 0 && !IsSeparator(path[start - 1])) --start;
    return path.find_first_of(L"*?<>\"", start) == std::wstring::npos;
}

}  // namespace

bool Win32FileSystem::FolderExists(const std::wstring& path) {
    return IsFolder(path);
}

bool Win32FileSystem::FileExists(const std::wstring& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void Win32FileSystem::RemoveFile(const std::wstring& path) {
    // The scripting object searches for what the path names; a search costs as much again as
    // the deletion, so a plain path is deleted at once, with the answers a search would give.
    if (IsPlainPath(path)) {
        if (DeleteFileW(path.c_str())) return;
        const DWORD error = GetLastError();
        // A folder is found by the search but never deleted, and that is no failure.
        if (error == ERROR_ACCESS_DENIED && IsFolder(path)) return;
        Fail(ScriptingStatusOf(error));
    }
    WIN32_FIND_DATAW found{};
    const UniqueFindHandle search(FindFirstFileW(path.c_str(), &found));
    if (!search) FailWithLastError();
    const std::wstring prefix = FolderPrefixOf(path);
    do {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) continue;
        const std::wstring file = prefix + found.cFileName;
        // The scripting object builds the name in a buffer of MAX_PATH characters.
        if (file.size() + 1 >= MAX_PATH) Fail(kFail);
        // Never forced: a read-only file stays, and the deletion fails.
        if (!DeleteFileW(file.c_str())) FailWithLastError();
    } while (FindNextFileW(search.Get(), &found));
}

std::wstring Win32FileSystem::ReadAllText(const std::wstring& path) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    // The wait opens the file as above: when nobody held it, the last error is that open's.
    if (!file && WaitedForHolderToLetGo(path)) {
        file.Reset(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    if (!file) FailWithLastError();
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) Fail(kFail);
    if (size.QuadPart == 0) return std::wstring();
    if (size.QuadPart > INT_MAX) Fail(kOutOfMemory);

    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
        read != bytes.size()) {
        Fail(kFail);
    }
    return TextOfAnsiBytes(bytes);
}

}  // namespace brevon::win32

#include "tools/bench/BenchFolder.h"

#include <windows.h>

#include <string>

#include "core/Failure.h"

namespace brevon::bench {
namespace {

[[noreturn]] void FailWithLastError() {
    Fail(static_cast<Status>(HRESULT_FROM_WIN32(GetLastError())));
}

void MakeFolder(const std::wstring& path) {
    if (!CreateDirectoryW(path.c_str(), nullptr)) FailWithLastError();
}

void WriteFileBytes(const std::wstring& path, std::string_view bytes) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) FailWithLastError();
    DWORD written = 0;
    const BOOL wrote =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!wrote || written != bytes.size()) {
        Fail(static_cast<Status>(HRESULT_FROM_WIN32(wrote ? ERROR_WRITE_FAULT : error)));
    }
}

bool FilePresent(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring TempFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH) FailWithLastError();
    return std::wstring(buffer, length);  // ends in a backslash
}

}  // namespace

BenchFolder::BenchFolder()
    : root_(TempFolder() + L"BrevonBench-" + std::to_wstring(GetCurrentProcessId())),
      partChangeFile_(root_ + L"\\Armdata\\Brevon.txt"),
      partsDirectory_(root_ + L"\\Parts"),
      partDocument_(partsDirectory_ + L"\\P100\\P100.pwi") {
    MakeFolder(root_);
    MakeFolder(root_ + L"\\Armdata");
    MakeFolder(partsDirectory_);
    MakeFolder(partsDirectory_ + L"\\P100");
    WriteFileBytes(partDocument_, "part document");
}

BenchFolder::~BenchFolder() {
    // Best effort, deepest first; a leftover folder in the temp directory harms nothing.
    DeleteFileW(partChangeFile_.c_str());
    DeleteFileW(partDocument_.c_str());
    RemoveDirectoryW((partsDirectory_ + L"\\P100").c_str());
    RemoveDirectoryW(partsDirectory_.c_str());
    RemoveDirectoryW((root_ + L"\\Armdata").c_str());
    RemoveDirectoryW(root_.c_str());
}

void BenchFolder::WritePartChange(std::string_view content) const {
    WriteFileBytes(partChangeFile_, content);
}

bool BenchFolder::PartChangePresent() const {
    return FilePresent(partChangeFile_);
}

}  // namespace brevon::bench

#include "standin/toolbox/DirectoryWatch.h"

#include "core/Failure.h"

using brevon::win32::UniqueFile;
using brevon::win32::UniqueHandle;

namespace standin {

struct DirectoryWatch::Job {
    std::wstring folder;
    std::wstring fileName;
    HWND window;
    UINT message;
    LPARAM tag;
    UniqueHandle stop;   // set by the owner to end the worker
    UniqueHandle ready;  // set by the worker once it watches, or once it found the folder missing
};

namespace {

constexpr DWORD kFilter =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;
constexpr DWORD kRetryMilliseconds = 100;

bool IsWatchedFile(const DirectoryWatch::Job& job, const FILE_NOTIFY_INFORMATION& record) {
    const int length = static_cast<int>(record.FileNameLength / sizeof(wchar_t));
    return CompareStringOrdinal(record.FileName, length, job.fileName.c_str(),
                                static_cast<int>(job.fileName.size()), TRUE) == CSTR_EQUAL;
}

void PostChanges(const DirectoryWatch::Job& job, const BYTE* buffer, DWORD size) {
    if (size == 0) {  // the system's buffer overflowed: whatever happened is lost
        PostMessageW(job.window, job.message, 0, job.tag);
        return;
    }
    for (DWORD offset = 0;;) {
        const auto& record = *reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer + offset);
        if (IsWatchedFile(job, record)) {
            PostMessageW(job.window, job.message, record.Action, job.tag);
        }
        if (record.NextEntryOffset == 0 || offset + record.NextEntryOffset >= size) return;
        offset += record.NextEntryOffset;
    }
}

bool FileExists(const DirectoryWatch::Job& job) {
    const std::wstring path = job.folder + L"\\" + job.fileName;
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Watches the open folder until told to stop (true) or until the folder fails (false).
bool WatchFolder(DirectoryWatch::Job& job, HANDLE folder, HANDLE completed) {
    alignas(DWORD) BYTE buffer[16384];
    for (;;) {
        OVERLAPPED overlapped = {};
        overlapped.hEvent = completed;
        if (!ReadDirectoryChangesW(folder, buffer, sizeof buffer, FALSE, kFilter, nullptr,
                                   &overlapped, nullptr)) {
            return false;
        }
        SetEvent(job.ready.Get());
        const HANDLE handles[] = {job.stop.Get(), completed};
        const DWORD woken = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        DWORD size = 0;
        if (woken != WAIT_OBJECT_0 + 1) {
            CancelIo(folder);
            GetOverlappedResult(folder, &overlapped, &size, TRUE);
            return true;
        }
        if (GetOverlappedResult(folder, &overlapped, &size, FALSE)) {
            PostChanges(job, buffer, size);
        } else if (GetLastError() == ERROR_NOTIFY_ENUM_DIR) {
            PostChanges(job, buffer, 0);
        } else {
            return false;
        }
    }
}

DWORD WINAPI Worker(void* parameter) {
    auto& job = *static_cast<DirectoryWatch::Job*>(parameter);
    const UniqueHandle completed(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!completed) {
        SetEvent(job.ready.Get());
        return 1;
    }
    bool wasMissing = false;
    for (;;) {
        const UniqueFile folder(
            CreateFileW(job.folder.c_str(), FILE_LIST_DIRECTORY,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
        if (folder) {
            // The file may have come with its folder, while nothing watched.
            if (wasMissing && FileExists(job)) {
                PostMessageW(job.window, job.message, FILE_ACTION_ADDED, job.tag);
            }
            if (WatchFolder(job, folder.Get(), completed.Get())) break;
        }
        wasMissing = true;
        SetEvent(job.ready.Get());
        if (WaitForSingleObject(job.stop.Get(), kRetryMilliseconds) != WAIT_TIMEOUT) break;
    }
    return 0;
}

}  // namespace

DirectoryWatch::DirectoryWatch(std::wstring folder, std::wstring fileName, HWND window,
                               UINT message, LPARAM tag)
    : job_(std::make_unique<Job>(Job{std::move(folder), std::move(fileName), window, message, tag,
                                     UniqueHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
                                     UniqueHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr))})) {
    if (job_->stop && job_->ready) {
        thread_.Reset(CreateThread(nullptr, 0, Worker, job_.get(), 0, nullptr));
    }
    if (!thread_) {
        const HRESULT hr = HRESULT_FROM_WIN32(GetLastError());
        brevon::Fail(FAILED(hr) ? hr : E_FAIL);
    }
    WaitForSingleObject(job_->ready.Get(), 10000);
}

DirectoryWatch::~DirectoryWatch() {
    SetEvent(job_->stop.Get());
    WaitForSingleObject(thread_.Get(), INFINITE);
}

}  // namespace standin

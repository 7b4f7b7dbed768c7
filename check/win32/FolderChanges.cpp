#include "check/win32/FolderChanges.h"

namespace brevon::check {

namespace {

constexpr DWORD kWanted =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

FolderChange::Action ActionOf(DWORD action) {
    switch (action) {
        case FILE_ACTION_ADDED:
            return FolderChange::Action::Added;
        case FILE_ACTION_REMOVED:
            return FolderChange::Action::Removed;
        case FILE_ACTION_RENAMED_OLD_NAME:
            return FolderChange::Action::RenamedFrom;
        case FILE_ACTION_RENAMED_NEW_NAME:
            return FolderChange::Action::RenamedTo;
        default:
            return FolderChange::Action::Modified;
    }
}

}  // namespace

FolderChanges::FolderChanges(const std::wstring& folder) : buffer_(16 * 1024) {
    folder_.Reset(CreateFileW(
        folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    if (!folder_) {
        error_ = GetLastError();
        return;
    }
    ready_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!ready_) {
        error_ = GetLastError();
        return;
    }
    if (!Ask()) error_ = GetLastError();
}

FolderChanges::~FolderChanges() {
    if (asked_) {
        // The platform writes into the buffer until the request has ended.
        CancelIoEx(folder_.Get(), &pending_);
        DWORD ignored = 0;
        GetOverlappedResult(folder_.Get(), &pending_, &ignored, TRUE);
    }
}

bool FolderChanges::Ask() {
    pending_ = OVERLAPPED{};
    pending_.hEvent = ready_.Get();
    asked_ = ReadDirectoryChangesW(folder_.Get(), buffer_.data(),
                                   static_cast<DWORD>(buffer_.size() * sizeof(DWORD)), FALSE,
                                   kWanted, nullptr, &pending_, nullptr) != FALSE;
    return asked_;
}

std::vector<FolderChange> FolderChanges::Take(bool& lost) {
    lost = false;
    std::vector<FolderChange> changes;
    DWORD size = 0;
    const BOOL done = GetOverlappedResult(folder_.Get(), &pending_, &size, FALSE);
    asked_ = false;
    ResetEvent(ready_.Get());
    if (!done || size == 0) {
        // Zero bytes: more happened than the buffer held.
        lost = true;
    } else {
        const auto* bytes = reinterpret_cast<const BYTE*>(buffer_.data());
        for (DWORD offset = 0;;) {
            const auto* notice = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(bytes + offset);
            changes.push_back(
                {ActionOf(notice->Action),
                 std::wstring(notice->FileName, notice->FileNameLength / sizeof(wchar_t))});
            if (notice->NextEntryOffset == 0) break;
            offset += notice->NextEntryOffset;
        }
    }
    if (!Ask()) error_ = GetLastError();
    return changes;
}

}  // namespace brevon::check

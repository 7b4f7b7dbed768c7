#include "settings/win32/DirectoryListing.h"

#include <windows.h>

#include <algorithm>

#include "core/Failure.h"
#include "platform/win32/com/Unique.h"

namespace brevon::win32 {
namespace {

[[noreturn]] void FailWithLastError() {
    const DWORD error = GetLastError();
    Fail(HRESULT_FROM_WIN32(error == ERROR_SUCCESS ? ERROR_PATH_NOT_FOUND : error));
}

// "C:\" of a drive path, "\\server\share\" of a network path; 0 when there is none.
std::size_t RootLength(const std::wstring& path) {
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return 3;
    if (path.size() >= 2 && path[1] == L':') return 2;
    if (path.rfind(L"\\\\", 0) == 0) {
        const auto server = path.find(L'\\', 2);
        if (server == std::wstring::npos) return path.size();
        const auto share = path.find(L'\\', server + 1);
        return share == std::wstring::npos ? path.size() : share + 1;
    }
    return 0;
}

std::vector<std::wstring> SubFolders(const std::wstring& directory) {
    std::wstring pattern = directory;
    if (pattern.empty() || pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';

    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const UniqueFindHandle search(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                                   FindExSearchLimitToDirectories, nullptr, 0));
    if (!search) {
        // An empty drive root has not even "." to find.
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return names;
        FailWithLastError();
    }
    do {
        const std::wstring name = found.cFileName;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) continue;
        if (name == L"." || name == L"..") continue;
        names.push_back(name);
    } while (FindNextFileW(search.Get(), &found));
    if (GetLastError() != ERROR_NO_MORE_FILES) FailWithLastError();

    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                    static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
    });
    return names;
}

}  // namespace

std::wstring ResolveDirectory(const std::wstring& path) {
    if (path.empty()) Fail(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) FailWithLastError();
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    const std::size_t root = RootLength(full);
    while (full.size() > std::max<std::size_t>(root, 1) && full.back() == L'\\') full.pop_back();
    if (root == 2) full += L'\\';

    const DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) FailWithLastError();
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) Fail(HRESULT_FROM_WIN32(ERROR_DIRECTORY));
    return full;
}

std::vector<DirectoryEntry> PathEntries(const std::wstring& directory) {
    std::vector<DirectoryEntry> entries;
    const std::size_t root = RootLength(directory);
    std::wstring rootText = directory.substr(0, root);
    if (!rootText.empty() && rootText.back() != L'\\') rootText += L'\\';
    if (!rootText.empty()) entries.push_back({rootText, rootText, 0, true});

    std::size_t start = root;
    while (start < directory.size()) {
        auto end = directory.find(L'\\', start);
        if (end == std::wstring::npos) end = directory.size();
        if (end > start) {
            entries.push_back({directory.substr(start, end - start), directory.substr(0, end),
                               static_cast<int>(entries.size()), true});
        }
        start = end + 1;
    }
    return entries;
}

std::vector<DirectoryEntry> ListDirectory(const std::wstring& directory) {
    std::vector<DirectoryEntry> entries = PathEntries(directory);
    const int level = static_cast<int>(entries.size());
    std::wstring prefix = directory;
    if (!prefix.empty() && prefix.back() != L'\\') prefix += L'\\';
    for (auto& name : SubFolders(directory)) {
        entries.push_back({name, prefix + name, level, false});
    }
    return entries;
}

}  // namespace brevon::win32

#include "Machine.h"

#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include "platform/win32/com/Unique.h"
#include "tests/wine/support/Handles.h"
#include "tests/wine/support/StoredPartDirectory.h"

namespace brevon::integration {
namespace {

constexpr wchar_t kArmKey[] = L"Software\\Tarvik\\Orvanis\\2.2\\General";

void SetText(HKEY hive, const wchar_t* key, const wchar_t* name, const std::wstring& text) {
    const auto size = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    const LSTATUS status = RegSetKeyValueW(hive, key, name, REG_SZ, text.c_str(), size);
    ASSERT_EQ(status, ERROR_SUCCESS) << "writing the registry value";
}

void Write(const std::wstring& path, std::string_view content, DWORD disposition) {
    const testing::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                               nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                                               nullptr));
    ASSERT_TRUE(file) << "opening the file, error " << GetLastError();
    SetFilePointer(file.Get(), 0, nullptr, FILE_END);
    DWORD written = 0;
    const BOOL wrote = ::WriteFile(file.Get(), content.data(), static_cast<DWORD>(content.size()),
                                   &written, nullptr);
    ASSERT_TRUE(wrote && written == content.size()) << "writing the file";
}

}  // namespace

void SetArmDirectory(const std::wstring& folder, RegistryView view) {
    const REGSAM flag = view == RegistryView::Bits64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    win32::UniqueKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kArmKey, 0, nullptr, 0, KEY_SET_VALUE | flag,
                              nullptr, key.Put(), nullptr),
              ERROR_SUCCESS)
        << "making the arm software's key";
    const auto size = static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t));
    ASSERT_EQ(RegSetValueExW(key.Get(), L"Directory", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(folder.c_str()), size),
              ERROR_SUCCESS)
        << "writing the registry value";
}

void RemoveArmKey() {
    for (const REGSAM flag : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        win32::UniqueKey software;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_ALL_ACCESS | flag,
                          software.Put()) == ERROR_SUCCESS)
            RegDeleteTreeW(software.Get(), L"Tarvik");
    }
}

void SetPartDirectorySetting(const std::wstring& folder) {
    SetText(HKEY_CURRENT_USER, testing::kSettingsSectionKey, testing::kPartDirectoryValue, folder);
}

void RemovePartDirectorySetting() {
    RegDeleteTreeW(HKEY_CURRENT_USER, testing::kSettingsApplicationKey);
}

void MakeFolder(const std::wstring& path) {
    const int status = SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
    ASSERT_TRUE(status == ERROR_SUCCESS || status == ERROR_ALREADY_EXISTS)
        << "making a folder, error " << status;
}

void MakePartDocument(const std::wstring& folder, const std::wstring& part) {
    const std::wstring partFolder = folder + L"\\" + part;
    ASSERT_NO_FATAL_FAILURE(MakeFolder(partFolder));
    ASSERT_NO_FATAL_FAILURE(
        WriteWholeFile(partFolder + L"\\" + part + L".pwi", "inspection document\r\n"));
}

void RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    const win32::UniqueFindHandle search(FindFirstFileW((path + L"\\*").c_str(), &found));
    if (search) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring child = path + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(search.Get(), &found));
    }
    RemoveDirectoryW(path.c_str());
}

bool FileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void SetReadOnly(const std::wstring& path, bool readOnly) {
    ASSERT_TRUE(SetFileAttributesW(path.c_str(),
                                   readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL))
        << "setting the attributes, error " << GetLastError();
}

std::string PartChangeLine(std::string_view part) {
    return "PART:" + std::string(part) + "\r\n";
}

void WriteWholeFile(const std::wstring& path, std::string_view content) {
    Write(path, content, CREATE_ALWAYS);
}

void AppendToFile(const std::wstring& path, std::string_view content) {
    Write(path, content, OPEN_EXISTING);
}

}  // namespace brevon::integration

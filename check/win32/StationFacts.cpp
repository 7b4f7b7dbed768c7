#include "check/win32/StationFacts.h"

#include <algorithm>
#include <vector>

#include "check/win32/CheckAccount.h"
#include "platform/win32/RegistryValueRead.h"
#include "platform/win32/com/Unique.h"
#include "platform/win32/com/Wow64.h"

namespace brevon::check {

bool RegistryKeyExists(HKEY root, const std::wstring& path, REGSAM view) {
    win32::UniqueKey key;
    return RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, key.Put()) == ERROR_SUCCESS;
}

std::optional<RegistryValue> ReadRegistryValue(HKEY root, const std::wstring& path,
                                               const wchar_t* name, REGSAM view) {
    win32::UniqueKey key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE | view, key.Put()) != ERROR_SUCCESS)
        return std::nullopt;
    std::vector<wchar_t> buffer;
    const win32::RegistryValueRead read =
        win32::ReadRegistryValueInto(buffer, L'\0', [&](BYTE* data, DWORD* size, DWORD* type) {
            return RegQueryValueExW(key.Get(), name, nullptr, type, data, size);
        });
    if (read.status != ERROR_SUCCESS) return std::nullopt;
    RegistryValue value{read.type, read.size, {}};
    if (value.type == REG_SZ || value.type == REG_EXPAND_SZ) {
        std::size_t length = std::min<std::size_t>(value.size / sizeof(wchar_t), buffer.size());
        while (length > 0 && buffer[length - 1] == L'\0') --length;
        value.text.assign(buffer.data(), length);
    }
    return value;
}

std::optional<std::wstring> RegistryDefaultText(HKEY root, const std::wstring& path, REGSAM view) {
    const std::optional<RegistryValue> value = ReadRegistryValue(root, path, nullptr, view);
    if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return std::nullopt;
    return value->text;
}

std::vector<std::wstring> RegistrySubkeys(HKEY root, const std::wstring& path, REGSAM view) {
    std::vector<std::wstring> names;
    win32::UniqueKey key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_ENUMERATE_SUB_KEYS | view, key.Put()) !=
        ERROR_SUCCESS)
        return names;
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = 256;
        const LSTATUS status =
            RegEnumKeyExW(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA) continue;  // no name of ours is that long
        if (status != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    return names;
}

std::wstring PlatformName() {
    return win32::RunsInThe32BitLayer() ? L"64-bit Windows with the add-in in its 32-bit layer"
                                        : L"32-bit Windows";
}

std::wstring RegistryTypeName(DWORD type) {
    switch (type) {
        case REG_NONE:
            return L"REG_NONE";
        case REG_SZ:
            return L"REG_SZ";
        case REG_EXPAND_SZ:
            return L"REG_EXPAND_SZ";
        case REG_BINARY:
            return L"REG_BINARY";
        case REG_DWORD:
            return L"REG_DWORD";
        case REG_MULTI_SZ:
            return L"REG_MULTI_SZ";
        case REG_QWORD:
            return L"REG_QWORD";
        default:
            return L"type " + std::to_wstring(type);
    }
}

std::wstring StoredAsWords(DWORD type) {
    switch (type) {
        case REG_DWORD:
        case REG_DWORD_BIG_ENDIAN:
        case REG_QWORD:
            return L"stored as a number, not text";
        case REG_BINARY:
            return L"stored as binary data, not text";
        case REG_MULTI_SZ:
            return L"stored as a list of texts, not text";
        case REG_EXPAND_SZ:
            return L"stored as text to expand (REG_EXPAND_SZ), not plain text";
        case REG_NONE:
            return L"stored without a type, not as text";
        default:
            return L"stored as a value of type " + std::to_wstring(type) + L", not text";
    }
}

bool FileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::wstring> FileVersion(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return std::nullopt;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return std::nullopt;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
        length < sizeof(VS_FIXEDFILEINFO))
        return std::nullopt;
    return std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
           std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
           std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." +
           std::to_wstring(LOWORD(fixed->dwFileVersionLS));
}

namespace {

// Opened for its identity only: no access, every sharing, so nobody else is hindered.
std::optional<BY_HANDLE_FILE_INFORMATION> IdentityOf(const std::wstring& path) {
    const win32::UniqueFile file(CreateFileW(
        path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | StationFileFlags(), nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file || !GetFileInformationByHandle(file.Get(), &information)) return std::nullopt;
    return information;
}

}  // namespace

bool SameFile(const std::wstring& first, const std::wstring& second) {
    const auto a = IdentityOf(first);
    const auto b = IdentityOf(second);
    return a && b && a->dwVolumeSerialNumber == b->dwVolumeSerialNumber &&
           a->nFileIndexHigh == b->nFileIndexHigh && a->nFileIndexLow == b->nFileIndexLow;
}

std::wstring StationName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(name, &size) ? std::wstring(name, size) : std::wstring(L"?");
}

std::wstring UserName() {
    wchar_t name[256] = {};
    DWORD size = 256;
    return GetUserNameW(name, &size) && size > 0 ? std::wstring(name) : std::wstring(L"?");
}

}  // namespace brevon::check

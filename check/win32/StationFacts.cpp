#include "check/win32/StationFacts.h"

#include <vector>

#include "platform/win32/com/Unique.h"

namespace brevon::check {

bool RegistryKeyExists(HKEY root, const std::wstring& path) {
    win32::UniqueKey key;
    return RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.Put()) == ERROR_SUCCESS;
}

std::optional<RegistryValue> ReadRegistryValue(HKEY root, const std::wstring& path,
                                               const wchar_t* name) {
    win32::UniqueKey key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, key.Put()) != ERROR_SUCCESS)
        return std::nullopt;
    RegistryValue value;
    LSTATUS status = RegQueryValueExW(key.Get(), name, nullptr, &value.type, nullptr, &value.size);
    std::vector<BYTE> bytes;
    for (int attempt = 0; attempt < 8 && status == ERROR_SUCCESS; ++attempt) {
        bytes.assign(value.size + sizeof(wchar_t), 0);
        DWORD size = value.size;
        status = RegQueryValueExW(key.Get(), name, nullptr, &value.type, bytes.data(), &size);
        if (status == ERROR_MORE_DATA) {
            value.size = size;
            status = ERROR_SUCCESS;
            continue;
        }
        value.size = size;
        break;
    }
    if (status != ERROR_SUCCESS) return std::nullopt;
    if (value.type == REG_SZ || value.type == REG_EXPAND_SZ) {
        std::size_t length = value.size / sizeof(wchar_t);
        const auto* characters = reinterpret_cast<const wchar_t*>(bytes.data());
        while (length > 0 && characters[length - 1] == L'\0') --length;
        value.text.assign(characters, length);
    }
    return value;
}

std::optional<std::wstring> RegistryDefaultText(HKEY root, const std::wstring& path) {
    const std::optional<RegistryValue> value = ReadRegistryValue(root, path, nullptr);
    if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return std::nullopt;
    return value->text;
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
    const HANDLE file =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const BOOL known = GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    if (!known) return std::nullopt;
    return information;
}

}  // namespace

bool SameFile(const std::wstring& first, const std::wstring& second) {
    const auto a = IdentityOf(first);
    const auto b = IdentityOf(second);
    return a && b && a->dwVolumeSerialNumber == b->dwVolumeSerialNumber &&
           a->nFileIndexHigh == b->nFileIndexHigh && a->nFileIndexLow == b->nFileIndexLow;
}

std::wstring ThisProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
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

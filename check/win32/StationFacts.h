#pragma once
// Small read-only questions about the station, answered without changing anything.
#include <windows.h>

#include <optional>
#include <string>

namespace brevon::check {

struct RegistryValue {
    DWORD type = REG_NONE;
    DWORD size = 0;     // in bytes, as stored
    std::wstring text;  // for REG_SZ and REG_EXPAND_SZ, without its terminating zero
};

// Nothing when the key cannot be opened for reading.
bool RegistryKeyExists(HKEY root, const std::wstring& path);
// Nothing when the key or the value is missing.
std::optional<RegistryValue> ReadRegistryValue(HKEY root, const std::wstring& path,
                                               const wchar_t* name);
// The default value of a key as text; nothing when missing or not text.
std::optional<std::wstring> RegistryDefaultText(HKEY root, const std::wstring& path);

// "REG_SZ", "REG_DWORD", ...
std::wstring RegistryTypeName(DWORD type);
// How a value of `type` is kept, said against plain text: "stored as a number, not text".
std::wstring StoredAsWords(DWORD type);

bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
// "1.0.0.109"; nothing for a file without a version block.
std::optional<std::wstring> FileVersion(const std::wstring& path);
// The same file under two names (compared by the file system, not by text).
bool SameFile(const std::wstring& first, const std::wstring& second);

std::wstring StationName();
std::wstring UserName();

}  // namespace brevon::check

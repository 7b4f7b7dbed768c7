#pragma once
// The platform's resolution of full paths, modelled on what GetFullPathNameW answers (as
// observed on the platform the add-in is tested on): enough for the paths the add-in builds
// and the odd ones a parts directory may hold. Shared by the unit tests and the fuzz targets.
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FullPaths.h"

namespace brevon::fakes {

inline wchar_t AsciiUpper(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

inline bool IsDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// The platform turns a last component such as "CON" or "nul.txt" into the device itself.
inline std::optional<std::wstring> DeviceOf(std::wstring_view component) {
    std::wstring_view base = component.substr(0, component.find_first_of(L".:"));
    while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
    std::wstring upper;
    for (const wchar_t c : base) upper += AsciiUpper(c);
    static const std::set<std::wstring> kDevices = {
        L"CON",  L"PRN",  L"AUX",  L"NUL",  L"CONIN$", L"CONOUT$", L"COM1", L"COM2",
        L"COM3", L"COM4", L"COM5", L"COM6", L"COM7",   L"COM8",    L"COM9", L"LPT1",
        L"LPT2", L"LPT3", L"LPT4", L"LPT5", L"LPT6",   L"LPT7",    L"LPT8", L"LPT9"};
    if (kDevices.count(upper) == 0) return std::nullopt;
    return std::wstring(base);
}

class FakeFullPaths : public FullPaths {
  public:
    std::wstring currentDirectory = L"C:\\Work";
    // Each drive's own current directory ("D" -> "D:\Other"); a drive not named has its root.
    std::map<wchar_t, std::wstring> driveDirectories;
    // Paths the platform refuses to resolve.
    std::set<std::wstring> unresolvable;
    std::vector<std::wstring> asked;

    std::optional<std::wstring> FullPath(const std::wstring& path) override {
        asked.push_back(path);
        if (unresolvable.count(path) != 0) return std::nullopt;
        return Resolve(path);
    }

    std::optional<std::wstring> Resolve(std::wstring path) const {
        if (path.empty() || path.size() > kLongestPath || path.find(L'\0') != std::wstring::npos) {
            return std::nullopt;
        }
        for (auto& c : path) {
            if (c == L'/') c = L'\\';
        }
        const auto starts = [&](std::wstring_view prefix) {
            return std::wstring_view(path).substr(0, prefix.size()) == prefix;
        };
        std::wstring root;
        std::wstring rest;
        bool mayBeDevice = true;
        if (starts(L"\\\\?\\") || starts(L"\\\\.\\")) {
            root = path.substr(0, 3);
            rest = path.substr(3);
            mayBeDevice = false;
        } else if (starts(L"\\\\")) {
            // \\server\share: neither part is eaten by "..".
            std::size_t end = path.find(L'\\', 2);
            if (end != std::wstring::npos) end = path.find(L'\\', end + 1);
            root = path.substr(0, end);
            rest = end == std::wstring::npos ? std::wstring() : path.substr(end);
            mayBeDevice = false;
        } else if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':') {
            if (path.size() >= 3 && path[2] == L'\\') {
                root = path.substr(0, 2);
                rest = path.substr(2);
            } else {
                return Resolve(DriveDirectory(path[0]) + L"\\" + path.substr(2));
            }
        } else if (!IsFull(currentDirectory)) {
            return std::nullopt;  // nothing to resolve against
        } else if (starts(L"\\")) {
            return Resolve(CurrentRoot() + path);
        } else {
            return Resolve(currentDirectory + L"\\" + path);
        }
        if (rest.empty()) return root;

        std::vector<std::wstring> segments;
        const bool endsInSeparator = rest.back() == L'\\';
        std::size_t start = 0;
        bool last = false;
        while (!last) {
            std::size_t end = rest.find(L'\\', start);
            last = end == std::wstring::npos;
            if (last) end = rest.size();
            std::wstring segment = rest.substr(start, end - start);
            start = end + 1;
            if (segment.empty() || segment == L".") continue;
            if (segment == L"..") {
                if (!segments.empty()) segments.pop_back();
                continue;
            }
            if (last) {
                // The path's end loses every trailing dot and blank.
                while (!segment.empty() && (segment.back() == L'.' || segment.back() == L' ')) {
                    segment.pop_back();
                }
                if (segment.empty()) {
                    segments.emplace_back();
                    continue;
                }
            } else if (segment.back() == L'.') {
                segment.pop_back();  // one dot, within the path
            }
            segments.push_back(segment);
        }
        if (mayBeDevice && !endsInSeparator && !segments.empty()) {
            if (auto device = DeviceOf(segments.back())) return L"\\\\.\\" + *device;
        }
        std::wstring full = root;
        for (const auto& segment : segments) full += L"\\" + segment;
        if (segments.empty() || (endsInSeparator && !segments.back().empty())) full += L"\\";
        return full;
    }

  private:
    static bool IsFull(const std::wstring& directory) {
        return (directory.size() >= 3 && IsDriveLetter(directory[0]) && directory[1] == L':' &&
                directory[2] == L'\\') ||
               directory.substr(0, 2) == L"\\\\";
    }
    std::wstring CurrentRoot() const {
        if (currentDirectory.size() >= 2 && currentDirectory[1] == L':') {
            return currentDirectory.substr(0, 2);
        }
        std::size_t end = currentDirectory.find(L'\\', 2);
        if (end != std::wstring::npos) end = currentDirectory.find(L'\\', end + 1);
        return currentDirectory.substr(0, end);
    }
    std::wstring DriveDirectory(wchar_t letter) const {
        letter = AsciiUpper(letter);
        if (!currentDirectory.empty() && AsciiUpper(currentDirectory[0]) == letter &&
            currentDirectory.size() >= 2 && currentDirectory[1] == L':') {
            return currentDirectory;
        }
        const auto found = driveDirectories.find(letter);
        return found != driveDirectories.end() ? found->second : std::wstring{letter, L':'};
    }
};

}  // namespace brevon::fakes

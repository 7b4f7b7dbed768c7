#include "addin/PartDocumentContainment.h"

#include <optional>

#include "addin/PartChangeFile.h"

namespace brevon {
namespace {

constexpr bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

constexpr wchar_t AsciiUpper(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool EqualsAsciiUpper(std::wstring_view text, std::wstring_view upper) {
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (AsciiUpper(text[i]) != upper[i]) return false;
    }
    return true;
}

// The platform opens a device for these whatever follows the first dot, and ignores blanks
// before that dot.
bool IsDeviceName(std::wstring_view component) {
    std::wstring_view base = component.substr(0, component.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
    for (const auto device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
        if (EqualsAsciiUpper(base, device)) return true;
    }
    if (base.size() != 4) return false;
    const std::wstring_view kind = base.substr(0, 3);
    if (!EqualsAsciiUpper(kind, L"COM") && !EqualsAsciiUpper(kind, L"LPT")) return false;
    // Superscript one, two and three count as digits too.
    const wchar_t number = base[3];
    return (number >= L'1' && number <= L'9') || number == L'\u00B9' || number == L'\u00B2' ||
           number == L'\u00B3';
}

bool IsLocalComponent(std::wstring_view component) {
    if (component.empty() || component == L"." || component == L"..") return false;
    if (component.back() == L'.' || component.back() == L' ') return false;
    if (component.find_first_of(std::wstring_view(L":\0", 2)) != std::wstring_view::npos) {
        return false;
    }
    return !IsDeviceName(component);
}

}  // namespace

bool IsLocalPartName(std::wstring_view partName) {
    for (;;) {
        const std::size_t separator = partName.find_first_of(L"\\/");
        if (!IsLocalComponent(partName.substr(0, separator))) return false;
        if (separator == std::wstring_view::npos) return true;
        partName.remove_prefix(separator + 1);
    }
}

bool IsPathBelow(std::wstring_view path, std::wstring_view folder) {
    while (!folder.empty() && IsSeparator(folder.back())) folder.remove_suffix(1);
    if (folder.empty() || path.size() <= folder.size()) return false;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        if (AsciiUpper(path[i]) != AsciiUpper(folder[i])) return false;
    }
    const std::wstring_view below = path.substr(folder.size());
    if (!IsSeparator(below.front())) return false;
    // Something other than separators must follow: "C:\Parts\" is the folder itself.
    for (const wchar_t c : below) {
        if (!IsSeparator(c)) return true;
    }
    return false;
}

bool IsPartDocumentContained(const std::wstring& partDirectory, const std::wstring& partName,
                             FullPaths& fullPaths) {
    if (!IsLocalPartName(partName)) return false;
    // directory \ name \ name .pwi, counted before a single character of it is joined.
    constexpr std::size_t kJoined = 6;
    if (partDirectory.size() > kLongestPath - kJoined ||
        partName.size() > (kLongestPath - kJoined - partDirectory.size()) / 2) {
        return false;
    }
    const std::optional<std::wstring> document =
        fullPaths.FullPath(PartDocumentPath(partDirectory, partName));
    if (!document) return false;
    // The directory as it stands in the document path, with the separator that follows it
    // there: "P:" alone would name P:'s current folder, where "P:\P100\P100.pwi" lies below
    // P:'s root; and "" is the current drive's root, as the path then begins with "\".
    const std::optional<std::wstring> folder = fullPaths.FullPath(partDirectory + L'\\');
    return folder && IsPathBelow(*document, *folder);
}

}  // namespace brevon

#include "addin/PartChangeFile.h"

#include "core/Failure.h"

namespace brevon {

std::wstring PartNameFromContent(const std::wstring& content) {
    constexpr std::size_t kPrefixLength = 5;
    const auto carriageReturn = content.find(L'\r');
    if (carriageReturn == std::wstring::npos || carriageReturn < kPrefixLength) {
        Fail(kInvalidArgument);
    }
    return content.substr(kPrefixLength, carriageReturn - kPrefixLength);
}

bool IsMoveKeyword(const std::wstring& partName) {
    // Only the ASCII letters m, o, v and e upper-case to M, O, V and E, so a letter-by-letter
    // ASCII comparison is the same as upper-casing the whole name, in every code page.
    static constexpr wchar_t kKeyword[] = L"MOVE";
    if (partName.size() != 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        wchar_t c = partName[i];
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
        if (c != kKeyword[i]) return false;
    }
    return true;
}

std::wstring PartDocumentName(const std::wstring& partName) {
    return partName + L".pwi";
}

std::wstring PartDocumentPath(const std::wstring& partDirectory, const std::wstring& partName) {
    return partDirectory + L"\\" + partName + L"\\" + PartDocumentName(partName);
}

std::wstring PathAsShown(const std::wstring& path) {
    if (path.size() <= kLongestPathShown) return path;
    std::size_t shown = kLongestPathShown;
    const wchar_t last = path[shown - 1];
    if (last >= 0xD800 && last <= 0xDBFF) --shown;  // a high surrogate: its pair goes too
    return path.substr(0, shown) + L"\u2026";
}

}  // namespace brevon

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

bool IsSafePartName(const std::wstring& partName) {
    if (partName == L"." || partName == L"..") return false;
    // A zero character would cut the path short in every platform call.
    return partName.find_first_of(std::wstring_view(L"\\/:\0", 4)) == std::wstring::npos;
}

}  // namespace brevon

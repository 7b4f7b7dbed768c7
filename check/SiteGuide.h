// Where the check's advice sends a reader for more: the site guide, which every release installs
// beside the check.
#pragma once

#include <string>

namespace brevon::check {

inline constexpr wchar_t kSiteGuideFile[] = L"Brevon-site-guide.html";

// " The site guide (Brevon-site-guide.html, beside this check) says more under "<section>"."
inline std::wstring SeeSiteGuide(const std::wstring& section) {
    return L" The site guide (" + std::wstring(kSiteGuideFile) +
           L", beside this check) says more under \"" + section + L"\".";
}

}  // namespace brevon::check

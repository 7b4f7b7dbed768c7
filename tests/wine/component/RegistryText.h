#pragma once
// Reading HKEY_CLASSES_ROOT as a client of the registration sees it.
#include <windows.h>

#include <optional>
#include <string>

namespace brevon::test {

bool ClassesKeyExists(const std::wstring& path);
// The text value `name` (the default value when empty) of HKCR\`path`, if there is one.
std::optional<std::wstring> ClassesText(const std::wstring& path, const std::wstring& name);

}  // namespace brevon::test

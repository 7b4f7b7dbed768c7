#pragma once
// What every hostile-input case checks of what the user and the host got: boxes with the
// fixed texts only, and no document opened outside the parts directory.
#include <string>
#include <vector>

namespace brevon::hostile {

// The paths the host was asked to open, from the actions as the station reports them.
std::vector<std::wstring> OpenedPaths(const std::vector<std::wstring>& actions);

// Whether `path`, as the platform resolves it (".", "..", forward slashes, trailing dots and
// blanks), names something inside `folder`, in a folder of its own there, and no device.
bool LiesInside(const std::wstring& path, const std::wstring& folder);

void ExpectOnlyFixedBoxTexts(const std::vector<std::wstring>& texts);
void ExpectNothingOpenedOutside(const std::vector<std::wstring>& actions,
                                const std::wstring& folder);

// The text the add-in reads from these bytes: the system's code page, as ANSI text mode does.
std::wstring AnsiText(const std::string& bytes);

// A part-change file from which a part name can be taken: a carriage return at the sixth
// character or later.
bool NamesAPart(const std::string& bytes);

}  // namespace brevon::hostile

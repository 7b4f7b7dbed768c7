#pragma once
// Whether a part's document may be looked for and opened: a part name from the part-change
// file must not lead out of the parts directory.
#include <string>
#include <string_view>

#include "platform/FullPaths.h"

namespace brevon {

// The name stays in its own folder: split at "\" and "/", none of its components is empty,
// "." or "..", ends in a dot or a blank, holds ":" or a zero character, or is a device name
// (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, CONIN$, CONOUT$, in any letter case, with or
// without an extension, as the platform reads them).
bool IsLocalPartName(std::wstring_view partName);

// `path` lies below `folder`, both full paths: the folder's text, its trailing separators
// aside, begins the path and a separator follows it (C:\Parts2 is not below C:\Parts).
// ASCII letters match in either case, every other character only itself.
bool IsPathBelow(std::wstring_view path, std::wstring_view folder);

// The one decision before a part document is looked for or opened: the name is local, the
// document path (PartDocumentPath) is at most kLongestPath characters, and that path, resolved
// by the platform, lies below the parts directory resolved as it stands in that path, with the
// separator that follows it there (so "P:" is drive P's root, not its current folder, and an
// empty directory the current drive's root).
bool IsPartDocumentContained(const std::wstring& partDirectory, const std::wstring& partName,
                             FullPaths& fullPaths);

}  // namespace brevon

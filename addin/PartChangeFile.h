#pragma once
// The part-change file as the handler reads it, and the texts derived from its part name.
#include <cstddef>
#include <string>

namespace brevon {

// The part name: from character 6 (counting from 1) up to the first carriage return
// anywhere in `content`, taken as written. Fails with kInvalidArgument when that carriage
// return is missing or lies within the 5-character prefix, since the writer has not
// finished the line yet.
std::wstring PartNameFromContent(const std::wstring& content);

// "MOVE" in any letter case, and only that word.
bool IsMoveKeyword(const std::wstring& partName);

// The part name followed by ".pwi"; what the host calls the part's document.
std::wstring PartDocumentName(const std::wstring& partName);

// `partDirectory` \ name \ name.pwi, joined as is: a directory ending in a backslash gives
// a doubled one, an empty directory a leading one.
std::wstring PartDocumentPath(const std::wstring& partDirectory, const std::wstring& partName);

// The most of a path that a box shows: laying out a longer text can keep the platform busy
// for minutes.
inline constexpr std::size_t kLongestPathShown = 4096;

// `path` as a box shows it: whole when it has at most kLongestPathShown characters, else its
// first kLongestPathShown characters (one fewer rather than half a surrogate pair) and "…".
std::wstring PathAsShown(const std::wstring& path);

}  // namespace brevon

#pragma once
// The platform's own reading of a path as a full path, as every file operation makes it.
#include <cstddef>
#include <optional>
#include <string>

namespace brevon {

// The longest path that names a file on the platform; a longer one names none.
inline constexpr std::size_t kLongestPath = 32767;

class FullPaths {
  public:
    virtual ~FullPaths() = default;
    // `path` resolved the way the platform resolves it before it opens a file: a relative
    // path against the current directory, "\x" against the current drive's root, "C:x"
    // against drive C's current directory, "/" read as "\", "." and ".." collapsed without
    // leaving the root. Nothing when the platform cannot resolve it (too long, a zero
    // character, a name it refuses). No file is looked at.
    virtual std::optional<std::wstring> FullPath(const std::wstring& path) = 0;
};

// The platform's resolver, shared by every add-in object (it keeps no state). Each platform
// build defines it once; the native tests pass their own instead.
FullPaths& PlatformFullPaths();

}  // namespace brevon

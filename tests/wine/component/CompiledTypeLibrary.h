#pragma once
// What a compiled ("MSFT") type library stores but no API shows as stored: the type flags
// before the loader adjusts its views of a dual interface, and the files named by the
// references to other libraries.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace brevon::test {

struct LibraryReference {
    std::string file;
    GUID library{};
    int major = 0, minor = 0;
};

class CompiledTypeLibrary {
  public:
    CompiledTypeLibrary(const BYTE* data, DWORD size) : data_(data), size_(size) {}

    // Nothing for a malformed library or an index past its types.
    std::optional<WORD> StoredTypeFlags(UINT index) const;
    std::vector<LibraryReference> References() const;

  private:
    std::optional<DWORD> Int(DWORD offset) const;
    // Offset and length of segment `index` of the segment directory.
    std::optional<std::pair<DWORD, DWORD>> Segment(int index) const;

    const BYTE* data_;
    DWORD size_;
};

}  // namespace brevon::test

#include "CompiledTypeLibrary.h"

#include <cstring>

namespace brevon::test {

namespace {

constexpr DWORD kHeaderSize = 0x54;
constexpr DWORD kTypeInfoSize = 0x64;
constexpr DWORD kTypeFlagsAt = 0x30;
constexpr int kTypeInfoSegment = 0;
constexpr int kImportFileSegment = 2;
constexpr int kGuidSegment = 5;

}  // namespace

std::optional<DWORD> CompiledTypeLibrary::Int(DWORD offset) const {
    if (offset > size_ || size_ - offset < 4) return std::nullopt;
    DWORD value = 0;
    std::memcpy(&value, data_ + offset, 4);
    return value;
}

std::optional<std::pair<DWORD, DWORD>> CompiledTypeLibrary::Segment(int index) const {
    if (size_ < kHeaderSize || std::memcmp(data_, "MSFT", 4) != 0) return std::nullopt;
    // After the header: a help-string DLL offset when flagged, then one offset per type.
    const DWORD varFlags = *Int(0x14);
    const DWORD types = *Int(0x20);
    const DWORD directory = kHeaderSize + ((varFlags & 0x100) ? 4 : 0) + types * 4;
    auto offset = Int(directory + index * 16);
    auto length = Int(directory + index * 16 + 4);
    if (!offset || !length || *offset == 0xFFFFFFFF || *offset > size_ || size_ - *offset < *length)
        return std::nullopt;
    return std::make_pair(*offset, *length);
}

std::optional<WORD> CompiledTypeLibrary::StoredTypeFlags(UINT index) const {
    auto table = Segment(kTypeInfoSegment);
    if (!table || (index + 1) * kTypeInfoSize > table->second) return std::nullopt;
    auto flags = Int(table->first + index * kTypeInfoSize + kTypeFlagsAt);
    if (!flags) return std::nullopt;
    return static_cast<WORD>(*flags);
}

std::vector<LibraryReference> CompiledTypeLibrary::References() const {
    std::vector<LibraryReference> references;
    auto files = Segment(kImportFileSegment);
    auto guids = Segment(kGuidSegment);
    if (!files || !guids) return references;
    // Each entry: GUID offset, lcid, version (major, minor << 16), then the file name
    // counted by (length << 2) in a 16-bit word, padded to four bytes.
    const DWORD end = files->first + files->second;
    for (DWORD entry = files->first; entry + 14 <= end;) {
        LibraryReference reference;
        const DWORD guid = *Int(entry);
        if (guid + sizeof(GUID) <= guids->second)
            std::memcpy(&reference.library, data_ + guids->first + guid, sizeof(GUID));
        const DWORD version = *Int(entry + 8);
        reference.major = static_cast<int>(version & 0xFFFF);
        reference.minor = static_cast<int>(version >> 16);
        WORD counted = 0;
        std::memcpy(&counted, data_ + entry + 12, 2);
        const DWORD length = counted >> 2u;
        if (entry + 14 + length > end) break;
        reference.file.assign(reinterpret_cast<const char*>(data_ + entry + 14), length);
        references.push_back(reference);
        entry = (entry + 14 + length + 3) & ~3u;
    }
    return references;
}

}  // namespace brevon::test

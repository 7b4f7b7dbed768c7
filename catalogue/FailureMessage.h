#pragma once
// Which message of the catalogue tells of a failure, and the inserts it is shown with: one
// choice, made by the add-in for its event and by the station check for its watch.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/Catalogue.h"

namespace brevon::catalogue {

struct FailureFacts {
    std::wstring operation;  // what the host called, or what the add-in tried ("OnFileChanged")
    std::uint32_t status = 0;
    std::wstring doing;     // "deleting the part-change file"; empty when not said
    std::wstring detail;    // a failure's own words when it says no step; may be empty
    std::wstring raisedAt;  // "addin/PartChange.cpp:50"; may be empty
};

// %1 to %10 of every message (catalogue/BrevonMessages.mc names them).
using MessageInserts = std::array<std::wstring, 10>;
inline constexpr std::size_t kLeftOutInsert = 9;

enum class Severity { Success, Information, Warning, Error };

constexpr Severity SeverityOf(Message message) {
    return static_cast<Severity>(static_cast<std::uint32_t>(message) >> 30);
}
// What Event Viewer shows as the event's identifier.
constexpr unsigned EventId(Message message) {
    return static_cast<std::uint32_t>(message) & 0xFFFFu;
}

Message MessageForFailure(const FailureFacts& failure);
// The same choice without memory, as the add-in makes it: `doing` may be empty, not null.
Message MessageForFailure(std::wstring_view operation, std::uint32_t status, const char* doing,
                          bool hasDetail) noexcept;

// %1 for the host's calls that have words of their own ("At a part change,"); null for any
// other, which is shown as "In <operation>,".
const wchar_t* WhenOf(std::wstring_view operation) noexcept;
// The status's words here (ASCII); null for one without.
const char* KnownStatusWords(std::uint32_t status) noexcept;

// `partChangeFile` is the file the add-in watches; the empty text when not known yet.
MessageInserts FailureInserts(const FailureFacts& failure, const std::wstring& partChangeFile);
MessageInserts PartInserts(const std::wstring& partName, const std::wstring& documentPath);

// "access denied", "the file is in use by another program", ...; "status 0x8000FFFF" for one
// without words here.
std::wstring StatusInWords(std::uint32_t status);
// "0x80070005"
std::wstring StatusCode(std::uint32_t status);

}  // namespace brevon::catalogue

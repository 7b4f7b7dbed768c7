#include "check/AddInDebugLine.h"

namespace brevon::check {

namespace {

constexpr wchar_t kFailedWith[] = L" failed with 0x";
constexpr wchar_t kWhile[] = L" while ";
constexpr wchar_t kRaisedAt[] = L", raised at ";

bool StartsWithAt(const std::wstring& text, std::size_t at, const std::wstring& piece) {
    return text.compare(at, piece.size(), piece) == 0;
}

std::optional<std::uint32_t> HexDigits(const std::wstring& text, std::size_t at) {
    if (text.size() < at + 8) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t index = at; index < at + 8; ++index) {
        const wchar_t digit = text[index];
        std::uint32_t nibble = 0;
        if (digit >= L'0' && digit <= L'9')
            nibble = static_cast<std::uint32_t>(digit - L'0');
        else if (digit >= L'A' && digit <= L'F')
            nibble = static_cast<std::uint32_t>(digit - L'A' + 10);
        else if (digit >= L'a' && digit <= L'f')
            nibble = static_cast<std::uint32_t>(digit - L'a' + 10);
        else
            return std::nullopt;
        value = value << 4 | nibble;
    }
    return value;
}

}  // namespace

std::optional<AddInDebugLine> ParseAddInDebugLine(const std::wstring& line,
                                                  const std::wstring& module) {
    const std::wstring head = module + L": ";
    if (module.empty() || !StartsWithAt(line, 0, head)) return std::nullopt;
    const std::size_t failed = line.find(kFailedWith, head.size());
    if (failed == std::wstring::npos || failed == head.size()) return std::nullopt;
    const std::size_t digits = failed + std::wstring(kFailedWith).size();
    const std::optional<std::uint32_t> status = HexDigits(line, digits);
    if (!status) return std::nullopt;

    AddInDebugLine parsed;
    parsed.operation = line.substr(head.size(), failed - head.size());
    parsed.status = *status;
    std::size_t at = digits + 8;
    if (StartsWithAt(line, at, kWhile)) {
        // What was being done runs up to where it was raised; a line cut short keeps the rest.
        at += std::wstring(kWhile).size();
        const std::size_t raised = line.rfind(kRaisedAt);
        const std::size_t end = raised == std::wstring::npos || raised < at ? line.size() : raised;
        parsed.doing = line.substr(at, end - at);
        at = end;
    }
    if (StartsWithAt(line, at, kRaisedAt)) {
        parsed.raisedAt = line.substr(at + std::wstring(kRaisedAt).size());
    } else if (StartsWithAt(line, at, L": ")) {
        parsed.detail = line.substr(at + 2);
    } else if (at != line.size()) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<PartNotOpenedLine> ParsePartNotOpenedLine(const std::wstring& line,
                                                        const std::wstring& module) {
    const std::wstring head = module + L": part ";
    if (module.empty() || !StartsWithAt(line, 0, head)) return std::nullopt;
    const struct {
        const wchar_t* marker;
        PartNotOpenedLine::Reason reason;
    } shapes[] = {
        {L" not opened: no document ", PartNotOpenedLine::Reason::NoDocument},
        {L" not opened: its document leads out of the parts directory: ",
         PartNotOpenedLine::Reason::OutsidePartsDirectory},
    };
    // A name may hold a marker's text itself: the reading whose path ends as the add-in builds
    // it from that name counts; else the first marker.
    std::optional<PartNotOpenedLine> first;
    std::size_t firstAt = std::wstring::npos;
    for (const auto& shape : shapes) {
        const std::wstring marker = shape.marker;
        for (std::size_t at = line.find(marker, head.size()); at != std::wstring::npos;
             at = line.find(marker, at + 1)) {
            PartNotOpenedLine parsed;
            parsed.part = line.substr(head.size(), at - head.size());
            parsed.reason = shape.reason;
            parsed.document = line.substr(at + marker.size());
            const std::wstring tail = L"\\" + parsed.part + L"\\" + parsed.part + L".pwi";
            if (!parsed.part.empty() && parsed.document.size() >= tail.size() &&
                parsed.document.compare(parsed.document.size() - tail.size(), tail.size(), tail) ==
                    0) {
                parsed.partsDirectory =
                    parsed.document.substr(0, parsed.document.size() - tail.size());
                return parsed;
            }
            if (at < firstAt) {
                firstAt = at;
                first = parsed;
            }
        }
    }
    if (first && first->part.empty()) return std::nullopt;
    return first;
}

}  // namespace brevon::check

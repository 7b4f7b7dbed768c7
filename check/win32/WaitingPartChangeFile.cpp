// What a waiting part-change file holds: its encoding as read, and the part name the add-in
// would take from it with its own reader. The file is opened with every sharing, so that the
// arm software can go on writing, replacing or deleting it meanwhile.
#include <windows.h>

#include <optional>
#include <string>

#include "addin/PartChangeFile.h"
#include "check/win32/CheckAccount.h"
#include "check/win32/DeeperChecks.h"
#include "check/win32/StatusText.h"
#include "core/Failure.h"
#include "platform/win32/CodePageText.h"
#include "platform/win32/com/Unique.h"

namespace brevon::check {

namespace {

// More than any part-change file holds; the rest is not needed for the name.
constexpr DWORD kMostRead = 64 * 1024;

std::optional<std::string> ReadShared(const std::wstring& path, DWORD& error) {
    const win32::UniqueFile file(CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | StationFileFlags(), nullptr));
    if (!file) {
        error = GetLastError();
        return std::nullopt;
    }
    std::string bytes(kMostRead, '\0');
    DWORD read = 0;
    if (!ReadFile(file.Get(), bytes.data(), kMostRead, &read, nullptr)) {
        error = GetLastError();
        return std::nullopt;
    }
    bytes.resize(read);
    return bytes;
}

std::wstring Utf16(std::string_view bytes, bool bigEndian) {
    std::wstring text;
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        text += static_cast<wchar_t>(bigEndian ? first << 8 | second : second << 8 | first);
    }
    return text;
}

// The name as the add-in's own reader takes it from the text; nothing when the line is not
// complete.
std::optional<std::wstring> PartNameOf(const std::wstring& content) {
    try {
        return PartNameFromContent(content);
    } catch (const Failure&) {
        return std::nullopt;
    }
}

// Quoted, with zero and other control characters made visible.
std::wstring Shown(const std::wstring& name) {
    std::wstring shown = L"\"";
    for (const wchar_t character : name) {
        if (character == L'\0') {
            shown += L"\\0";
        } else if (character < 0x20) {
            wchar_t code[8];
            swprintf(code, 8, L"\\x%02X", static_cast<unsigned>(character));
            shown += code;
        } else {
            shown += character;
        }
    }
    return shown + L"\"";
}

}  // namespace

CheckResult WaitingPartChangeFile(const std::wstring& path) {
    CheckResult result{"part-change-file-content", Outcome::Note, {}, {}};
    DWORD error = 0;
    const std::optional<std::string> bytes = ReadShared(path, error);
    if (!bytes) {
        result.detail = L"The waiting part-change file " + path + L" cannot be read now (" +
                        StatusText(HRESULT_FROM_WIN32(error)) + L").";
        result.advice = L"Run the check again in a moment.";
        return result;
    }
    const std::string_view data = *bytes;
    // What the writer meant, when the file says or shows its encoding.
    std::optional<std::wstring> meant;
    std::wstring encoding;
    if (data.substr(0, 3) == "\xEF\xBB\xBF") {
        encoding = L"UTF-8 with a byte-order mark";
        meant = win32::TextOfCodePageBytes(data.substr(3), CP_UTF8);
    } else if (data.substr(0, 2) == "\xFF\xFE") {
        encoding = L"UTF-16 with a byte-order mark";
        meant = Utf16(data.substr(2), false);
    } else if (data.substr(0, 2) == "\xFE\xFF") {
        encoding = L"UTF-16 (big-endian) with a byte-order mark";
        meant = Utf16(data.substr(2), true);
    } else if (data.find('\0') != std::string_view::npos) {
        const bool oddZeros = data.size() > 1 && data[1] == '\0';
        encoding = oddZeros ? L"UTF-16 without a byte-order mark (zero bytes)"
                            : L"text with zero bytes in it";
        if (oddZeros) meant = Utf16(data, false);
    }
    const std::wstring size = std::to_wstring(data.size()) + L" bytes";
    // The add-in's reading: the station's ANSI code page, then its own part-name rule.
    const std::optional<std::wstring> taken = PartNameOf(win32::TextOfAnsiBytes(data));
    const std::wstring takes =
        taken ? L"the add-in would take the part name " + Shown(*taken)
              : std::wstring(
                    L"the add-in finds no complete line in it (no carriage return "
                    L"after the part name) and leaves it for the next change");
    if (encoding.empty()) {
        result.outcome = Outcome::Ok;
        result.detail = L"The waiting part-change file " + path + L" is plain text (" + size +
                        L"): " + takes + L".";
        if (!taken) {
            result.outcome = Outcome::Note;
            result.advice = L"If it stays so, the arm software writes the line without its CR LF.";
        } else if (IsMoveKeyword(*taken)) {
            result.detail += L" MOVE: the add-in does nothing for it.";
        }
        return result;
    }
    result.outcome = Outcome::Problem;
    const std::optional<std::wstring> named = meant ? PartNameOf(*meant) : std::nullopt;
    result.detail = L"The waiting part-change file " + path + L" is " + encoding + L" (" + size +
                    L"): the add-in reads it in the station's code page, so " + takes +
                    (named ? L" where the file names " + Shown(*named) : std::wstring()) + L".";
    result.advice =
        L"Have the arm software write the part-change file as plain text in the station's code "
        L"page (ANSI), without a byte-order mark: \"PART:\", the part name, CR LF.";
    return result;
}

}  // namespace brevon::check

#pragma once
// Writes the part-change file Brevon.txt as the arm software Orvanis does: five characters of
// prefix, the part name, CR LF, in the system's ANSI code page. Failures throw
// brevon::Failure with the system's error as an HRESULT.
#include <string>
#include <string_view>

namespace brevon::armsim {

inline constexpr wchar_t kDefaultPrefix[] = L"PART:";

enum class WriteMethod {
    Plain,   // the file itself is created or overwritten
    Rename,  // a temporary file beside it is written, then renamed into place
};

// The whole line; the prefix must be five characters without a CR.
std::string PartChangeLine(std::wstring_view part, std::wstring_view prefix = kDefaultPrefix);

// Where the arm software writes: its registry folder (HKLM\Software\Tarvik\Orvanis\2.2\General,
// "Directory") followed by \Armdata\Brevon.txt.
std::wstring PartChangeFile();

void WritePartChange(const std::wstring& file, std::string_view content, WriteMethod method);

// The partial write: the line without its CR LF now, the CR LF with CompleteLine later.
void WriteIncompleteLine(const std::wstring& file, std::wstring_view part,
                         std::wstring_view prefix = kDefaultPrefix);
void CompleteLine(const std::wstring& file);

// The text as the transcript shows it: CR and LF spelled out.
std::wstring Visible(std::string_view content);

}  // namespace brevon::armsim

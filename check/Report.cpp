#include "check/Report.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace brevon::check {

const CheckResult* Find(const std::vector<CheckResult>& checks, std::string_view name) {
    for (const CheckResult& check : checks)
        if (check.name == name) return &check;
    return nullptr;
}

bool FoundProblem(const std::vector<CheckResult>& checks, std::string_view name) {
    const CheckResult* check = Find(checks, name);
    return check && check->outcome == Outcome::Problem;
}

int ExitStatusOf(const StationReport& report) {
    for (const CheckResult& check : report.checks)
        if (check.outcome == Outcome::Problem) return 1;
    return 0;
}

namespace {

const wchar_t* Mark(Outcome outcome) {
    switch (outcome) {
        case Outcome::Ok:
            return L"ok     ";
        case Outcome::Problem:
            return L"PROBLEM";
        case Outcome::Note:
            return L"note   ";
    }
    return L"?      ";
}

void AppendCodePoint(std::string& out, std::uint32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

}  // namespace

void AppendJsonText(std::string& out, const std::wstring& text) {
    out += '"';
    for (char byte : Utf8(text)) {
        const auto code = static_cast<unsigned char>(byte);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += byte;
        } else if (code < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
            out += escaped;
        } else {
            out += byte;
        }
    }
    out += '"';
}

std::string Utf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        auto point = static_cast<std::uint32_t>(text[index]);
        if (point >= 0xD800 && point <= 0xDBFF && index + 1 < text.size()) {
            const auto low = static_cast<std::uint32_t>(text[index + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
                ++index;
            }
        }
        if ((point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) point = 0xFFFD;
        AppendCodePoint(out, point);
    }
    return out;
}

namespace {

// `text` after `first`, broken at spaces into lines shorter than `width`, each further line
// after `indent` spaces; a word longer than a line keeps a line of its own, unbroken.
void AppendWrapped(std::wstring& out, const std::wstring& first, const std::wstring& text,
                   std::size_t indent, std::size_t width) {
    const std::size_t room = std::max(width, std::size_t{1}) - 1 > indent + 10
                                 ? std::max(width, std::size_t{1}) - 1
                                 : indent + 10;
    std::wstring line = first;
    std::size_t start = 0;
    bool lineHasWord = false;
    while (start <= text.size()) {
        std::size_t end = text.find(L' ', start);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring word = text.substr(start, end - start);
        if (lineHasWord && line.size() + 1 + word.size() > room) {
            out += line + L"\r\n";
            line = std::wstring(indent, L' ');
            lineHasWord = false;
        }
        if (lineHasWord) line += L' ';
        line += word;
        lineHasWord = lineHasWord || !word.empty();
        start = end + 1;
    }
    out += line + L"\r\n";
}

// A problem in one line: its first sentence, cut short to fit.
std::wstring InOneLine(const std::wstring& detail, std::size_t room) {
    std::wstring line = detail.substr(0, detail.find(L". "));
    if (!line.empty() && line.back() != L'.') line += L'.';
    if (line.size() > room && room > 3) {
        // At a word's end where one is near enough, so that the line ends on a whole word.
        const std::size_t space = line.rfind(L' ', room - 3);
        line = line.substr(0, space != std::wstring::npos && space > room / 2 ? space : room - 3) +
               L"...";
    }
    return line;
}

}  // namespace

std::wstring TextReport(const StationReport& report, std::size_t width) {
    constexpr std::size_t kIndent = 9;  // under the text after the mark
    constexpr wchar_t kWhatToDo[] = L"         What to do: ";
    std::wstring out;
    AppendWrapped(out, L"",
                  L"Brevon station check " + report.checkVersion + L" on " + report.station +
                      L" (" + report.platform + L"), as " + report.user,
                  kIndent, width);
    out += L"\r\n";
    std::vector<std::wstring> problems;
    for (const CheckResult& check : report.checks) {
        AppendWrapped(out, std::wstring(Mark(check.outcome)) + L"  ", check.detail, kIndent, width);
        if (!check.advice.empty() && check.outcome != Outcome::Ok)
            AppendWrapped(out, kWhatToDo, check.advice, std::wcslen(kWhatToDo), width);
        if (check.outcome == Outcome::Problem) problems.push_back(check.detail);
    }
    if (problems.empty()) return out + L"\r\nNo problem found.\r\n";
    out += L"\r\nProblems found (" + std::to_wstring(problems.size()) + L"):\r\n";
    for (const std::wstring& problem : problems)
        out += L"  - " + InOneLine(problem, width > 8 ? width - 5 : 3) + L"\r\n";
    return out;
}

std::string JsonReport(const StationReport& report) {
    std::string out = "{\"station\":";
    AppendJsonText(out, report.station);
    out += ",\"user\":";
    AppendJsonText(out, report.user);
    out += ",\"checkVersion\":";
    AppendJsonText(out, report.checkVersion);
    out += ",\"platform\":";
    AppendJsonText(out, report.platform);
    out += ",\"time\":";
    AppendJsonText(out, report.time);
    out += ",\"ok\":";
    out += ExitStatusOf(report) == 0 ? "true" : "false";
    out += ",\"checks\":[";
    for (std::size_t index = 0; index < report.checks.size(); ++index) {
        const CheckResult& check = report.checks[index];
        if (index > 0) out += ',';
        out += "{\"name\":";
        AppendJsonText(out, std::wstring(check.name.begin(), check.name.end()));
        out += ",\"ok\":";
        out += check.outcome == Outcome::Problem ? "false" : "true";
        out += ",\"note\":";
        out += check.outcome == Outcome::Note ? "true" : "false";
        out += ",\"detail\":";
        AppendJsonText(out, check.detail);
        out += ",\"advice\":";
        AppendJsonText(out, check.outcome == Outcome::Ok ? std::wstring() : check.advice);
        if (!check.userName.empty() || !check.userSid.empty()) {
            out += ",\"userName\":";
            AppendJsonText(out, check.userName);
            out += ",\"userSid\":";
            AppendJsonText(out, check.userSid);
        }
        out += '}';
    }
    out += "]}\r\n";
    return out;
}

}  // namespace brevon::check

#include "check/Report.h"

#include <cstdint>
#include <cstdio>

namespace brevon::check {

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

std::wstring TextReport(const StationReport& report) {
    std::wstring out = L"Brevon station check " + report.checkVersion + L" on " + report.station +
                       L", as " + report.user + L"\r\n\r\n";
    for (const CheckResult& check : report.checks) {
        out += Mark(check.outcome);
        out += L"  ";
        out += check.detail;
        out += L"\r\n";
        if (!check.advice.empty() && check.outcome != Outcome::Ok)
            out += L"         What to do: " + check.advice + L"\r\n";
    }
    out += ExitStatusOf(report) == 0 ? L"\r\nNo problem found.\r\n"
                                     : L"\r\nProblems found: see the lines marked PROBLEM.\r\n";
    return out;
}

std::string JsonReport(const StationReport& report) {
    std::string out = "{\"station\":";
    AppendJsonText(out, report.station);
    out += ",\"user\":";
    AppendJsonText(out, report.user);
    out += ",\"checkVersion\":";
    AppendJsonText(out, report.checkVersion);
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
        out += '}';
    }
    out += "]}\r\n";
    return out;
}

}  // namespace brevon::check

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/Report.h"

namespace brevon::check {
namespace {

StationReport ReportOf(std::vector<CheckResult> checks) {
    return {L"STATION-7",      L"technician",
            L"1.00.0109",      L"64-bit Windows with the add-in in its 32-bit layer",
            std::move(checks), L"2027-01-04T00:17:26Z"};
}

// The lines of a text, without their CR LF.
std::vector<std::wstring> LinesOf(const std::wstring& text) {
    std::vector<std::wstring> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find(L"\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::wstring::npos ? text.size() : end + 2;
    }
    return lines;
}

TEST(CheckReport, ExitStatusCountsProblemsButNotNotes) {
    EXPECT_EQ(ExitStatusOf(ReportOf({})), 0);
    EXPECT_EQ(
        ExitStatusOf(ReportOf({{"a", Outcome::Ok, L"", L""}, {"b", Outcome::Note, L"", L""}})), 0);
    EXPECT_EQ(
        ExitStatusOf(ReportOf({{"a", Outcome::Note, L"", L""}, {"b", Outcome::Problem, L"", L""}})),
        1);
}

TEST(CheckReport, JsonTextsAreEscapedAndUtf8) {
    const struct {
        const char* what;
        std::wstring detail;
        std::string json;
    } cases[] = {
        {"path", L"C:\\Orvanis\\Armdata", "\"C:\\\\Orvanis\\\\Armdata\""},
        {"quotes", L"value \"Directory\"", "\"value \\\"Directory\\\"\""},
        {"line breaks", L"one\r\ntwo\t", "\"one\\u000d\\u000atwo\\u0009\""},
        {"code page letters", L"Pr\u00fcfteil \u20ac",
         "\"Pr\xc3\xbc"
         "fteil \xe2\x82\xac\""},
        {"pair", std::wstring(L"\xD83D\xDE00"), "\"\xf0\x9f\x98\x80\""},
        {"lone surrogate", std::wstring(1, static_cast<wchar_t>(0xD800)), "\"\xef\xbf\xbd\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string json = JsonReport(ReportOf({{"x", Outcome::Problem, c.detail, L"do"}}));
        EXPECT_NE(json.find("\"detail\":" + c.json + ","), std::string::npos) << json;
    }
}

TEST(CheckReport, JsonSaysOkNoteAndAdviceOfEachCheck) {
    CheckResult ofUser{"parts-directory", Outcome::Note, L"unused profile", L"nothing"};
    ofUser.userName = L"STATION-7\\inspector";
    ofUser.userSid = L"S-1-5-21-1-2-3-1001";
    const std::string json = JsonReport(ReportOf({{"registered", Outcome::Ok, L"fine", L"unused"},
                                                  {"host", Outcome::Note, L"no host", L"install"},
                                                  {"arm", Outcome::Problem, L"missing", L"fix"},
                                                  ofUser}));
    EXPECT_EQ(json,
              "{\"station\":\"STATION-7\",\"user\":\"technician\",\"checkVersion\":\"1.00.0109\","
              "\"platform\":\"64-bit Windows with the add-in in its 32-bit "
              "layer\",\"time\":\"2027-01-04T00:17:26Z\",\"ok\":false,\"checks\":["
              "{\"name\":\"registered\",\"ok\":true,\"note\":false,\"detail\":\"fine\","
              "\"advice\":\"\"},"
              "{\"name\":\"host\",\"ok\":true,\"note\":true,\"detail\":\"no host\","
              "\"advice\":\"install\"},"
              "{\"name\":\"arm\",\"ok\":false,\"note\":false,\"detail\":\"missing\","
              "\"advice\":\"fix\"},"
              "{\"name\":\"parts-directory\",\"ok\":true,\"note\":true,\"detail\":\"unused "
              "profile\",\"advice\":\"nothing\",\"userName\":\"STATION-7\\\\inspector\","
              "\"userSid\":\"S-1-5-21-1-2-3-1001\"}]}\r\n");
}

TEST(CheckReport, TextGivesAdviceOnlyWhereSomethingIsToBeDone) {
    const std::wstring text =
        TextReport(ReportOf({{"registered", Outcome::Ok, L"Registered.", L"unused"},
                             {"arm", Outcome::Problem, L"Entry missing.", L"Repair Orvanis."}}));
    EXPECT_EQ(text.substr(0, text.find(L"\r\n\r\n")),
              L"Brevon station check 1.00.0109 on STATION-7 (64-bit Windows with the add-in in\r\n"
              L"         its 32-bit layer), as technician");
    EXPECT_NE(text.find(L"ok       Registered.\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"PROBLEM  Entry missing.\r\n         What to do: Repair Orvanis.\r\n"),
              std::wstring::npos);
    EXPECT_EQ(text.find(L"unused"), std::wstring::npos);
    EXPECT_NE(text.find(L"Problems found"), std::wstring::npos);
}

TEST(CheckReport, TextWrapsBetweenWordsUnderItsMarkAndItsAdvice) {
    const std::wstring path = L"C:\\" + std::wstring(90, L'p');
    const struct {
        const char* what;
        std::size_t width;
        CheckResult check;
        std::vector<std::wstring> lines;  // the check's lines as the report shows them
    } cases[] = {
        {"a short line stays whole",
         80,
         {"a", Outcome::Ok, L"Registered.", L""},
         {L"ok       Registered."}},
        {"a detail and its advice, at 40 columns",
         40,
         {"a", Outcome::Problem, L"The arm software's folder D:\\Gone does not exist.",
          L"Check that the entry names the folder Orvanis is in."},
         {L"PROBLEM  The arm software's folder", L"         D:\\Gone does not exist.",
          L"         What to do: Check that the", L"                     entry names the",
          L"                     folder Orvanis is", L"                     in."}},
        {"a word longer than the line keeps a line of its own",
         40,
         {"a", Outcome::Note, L"See " + path + L" now.", L""},
         {L"note     See", L"         " + path, L"         now."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::wstring> lines = LinesOf(TextReport(ReportOf({c.check}), c.width));
        // After the heading and its blank line, before the blank line of the end.
        ASSERT_GT(lines.size(), c.lines.size() + 2);
        std::size_t first = 0;
        while (first < lines.size() && !lines[first].empty()) ++first;
        EXPECT_EQ(std::vector<std::wstring>(lines.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                                            lines.begin() + static_cast<std::ptrdiff_t>(first) + 1 +
                                                static_cast<std::ptrdiff_t>(c.lines.size())),
                  c.lines);
        for (const std::wstring& line : lines) {
            if (line.find(path) == std::wstring::npos) {
                EXPECT_LT(line.size(), c.width) << line;
            }
        }
    }
}

TEST(CheckReport, TextEndsWithTheProblemsFoundOneLineEach) {
    const struct {
        const char* what;
        std::vector<CheckResult> checks;
        std::vector<std::wstring> end;
    } cases[] = {
        {"none",
         {{"a", Outcome::Ok, L"Fine.", L""}, {"b", Outcome::Note, L"No host.", L"x"}},
         {L"", L"No problem found."}},
        {"two, each its first sentence, cut short to the width",
         {{"a", Outcome::Problem, L"The entry is missing. Orvanis needs it.", L"Repair."},
          {"b", Outcome::Note, L"No host.", L"x"},
          {"c", Outcome::Problem,
           L"Parts directory of user technician: \\\\192.0.2.1\\parts\\Inspection (its setting) is "
           L"on the network share \\\\192.0.2.1\\parts",
           L"Check the network."}},
         {L"", L"Problems found (2):", L"  - The entry is missing.",
          L"  - Parts directory of user technician: \\\\192.0.2.1\\parts\\Inspection (its..."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::wstring> lines = LinesOf(TextReport(ReportOf(c.checks), 80));
        ASSERT_GE(lines.size(), c.end.size());
        EXPECT_EQ(std::vector<std::wstring>(lines.end() - static_cast<std::ptrdiff_t>(c.end.size()),
                                            lines.end()),
                  c.end);
        for (const std::wstring& line : lines) EXPECT_LT(line.size(), 80u) << line;
    }
}

}  // namespace
}  // namespace brevon::check

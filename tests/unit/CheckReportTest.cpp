#include <gtest/gtest.h>

#include <string>

#include "check/Report.h"

namespace brevon::check {
namespace {

StationReport ReportOf(std::vector<CheckResult> checks) {
    return {L"STATION-7", L"technician", L"1.00.0109", std::move(checks)};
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
    const std::string json = JsonReport(ReportOf({{"registered", Outcome::Ok, L"fine", L"unused"},
                                                  {"host", Outcome::Note, L"no host", L"install"},
                                                  {"arm", Outcome::Problem, L"missing", L"fix"}}));
    EXPECT_EQ(json,
              "{\"station\":\"STATION-7\",\"user\":\"technician\",\"checkVersion\":\"1.00.0109\","
              "\"ok\":false,\"checks\":["
              "{\"name\":\"registered\",\"ok\":true,\"note\":false,\"detail\":\"fine\","
              "\"advice\":\"\"},"
              "{\"name\":\"host\",\"ok\":true,\"note\":true,\"detail\":\"no host\","
              "\"advice\":\"install\"},"
              "{\"name\":\"arm\",\"ok\":false,\"note\":false,\"detail\":\"missing\","
              "\"advice\":\"fix\"}]}\r\n");
}

TEST(CheckReport, TextGivesAdviceOnlyWhereSomethingIsToBeDone) {
    const std::wstring text =
        TextReport(ReportOf({{"registered", Outcome::Ok, L"Registered.", L"unused"},
                             {"arm", Outcome::Problem, L"Entry missing.", L"Repair Orvanis."}}));
    EXPECT_NE(text.find(L"ok       Registered.\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"PROBLEM  Entry missing.\r\n         What to do: Repair Orvanis.\r\n"),
              std::wstring::npos);
    EXPECT_EQ(text.find(L"unused"), std::wstring::npos);
    EXPECT_NE(text.find(L"Problems found"), std::wstring::npos);
}

}  // namespace
}  // namespace brevon::check

#pragma once
// The station report as a person reads it, and as one JSON object for programs that collect
// the reports of many stations.
#include <string>

#include "check/CheckResult.h"

namespace brevon::check {

// One line per check, "ok", "PROBLEM" or "note" first; a problem's advice on the line below.
// Lines break between words to stay narrower than `width` (a console's), each continuation
// indented under the text it continues; the problems found are listed at the end, one line
// each.
std::wstring TextReport(const StationReport& report, std::size_t width = 80);

// UTF-8 JSON, one line ending in CR LF: {"station", "user", "checkVersion", "platform",
// "time", "ok", "checks": [{"name", "ok", "note", "detail", "advice"[, "userName",
// "userSid"]}]}; a check about one user carries that user's fields.
std::string JsonReport(const StationReport& report);

// `text` as a JSON string, quotes included, in UTF-8.
void AppendJsonText(std::string& out, const std::wstring& text);

// UTF-8 of a wide text; a lone surrogate becomes U+FFFD.
std::string Utf8(const std::wstring& text);

}  // namespace brevon::check

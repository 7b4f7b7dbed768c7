#pragma once
// The station report as a person reads it, and as one JSON object for programs that collect
// the reports of many stations.
#include <string>

#include "check/CheckResult.h"

namespace brevon::check {

// One line per check, "ok", "PROBLEM" or "note" first; a problem's advice on the line below.
std::wstring TextReport(const StationReport& report);

// UTF-8 JSON, one line ending in CR LF: {"station", "user", "checkVersion", "ok", "checks": [{"name", "ok", "note",
// "detail", "advice"}]}.
std::string JsonReport(const StationReport& report);

// `text` as a JSON string, quotes included, in UTF-8.
void AppendJsonText(std::string& out, const std::wstring& text);

// UTF-8 of a wide text; a lone surrogate becomes U+FFFD.
std::string Utf8(const std::wstring& text);

}  // namespace brevon::check

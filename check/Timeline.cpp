#include "check/Timeline.h"

#include "check/Report.h"

namespace brevon::check {

namespace {

const char* SourceName(Source source) {
    switch (source) {
        case Source::Watch:
            return "watch";
        case Source::File:
            return "file";
        case Source::AddIn:
            return "add-in";
    }
    return "?";
}

// The source's name padded to the widest, so that every line's text starts in one column.
constexpr std::size_t kLabelWidth = 6;

std::wstring Label(Source source) {
    const std::string name = SourceName(source);
    std::wstring label(name.begin(), name.end());
    label.resize(kLabelWidth, L' ');
    return label;
}

}  // namespace

std::wstring TimelineText(const std::wstring& time, const TimelineEvent& event) {
    const std::wstring indent(time.size() + 2 + kLabelWidth + 2, L' ');
    std::wstring out = time + L"  " + Label(event.source) + L"  " +
                       (event.problem ? L"PROBLEM " : L"") + event.says + L"\r\n";
    if (!event.advice.empty()) out += indent + L"What to do: " + event.advice + L"\r\n";
    if (!event.raw.empty()) {
        out += indent + L"Line received";
        if (event.process) out += L" from process " + std::to_wstring(*event.process);
        out += L": " + event.raw + L"\r\n";
    }
    return out;
}

std::string TimelineJson(const EventStamp& stamp, const TimelineEvent& event) {
    std::string out = "{\"time\":";
    AppendJsonText(out, stamp.time);
    out += ",\"timestamp\":";
    AppendJsonText(out, stamp.timestamp);
    out += ",\"station\":";
    AppendJsonText(out, stamp.station);
    out += ",\"source\":\"";
    out += SourceName(event.source);
    out += "\",\"event\":";
    AppendJsonText(out, std::wstring(event.name.begin(), event.name.end()));
    out += ",\"problem\":";
    out += event.problem ? "true" : "false";
    out += ",\"says\":";
    AppendJsonText(out, event.says);
    out += ",\"advice\":";
    AppendJsonText(out, event.advice);
    if (!event.path.empty()) {
        out += ",\"path\":";
        AppendJsonText(out, event.path);
    }
    if (event.bytes) out += ",\"bytes\":" + std::to_string(*event.bytes);
    if (event.afterMilliseconds) out += ",\"afterMs\":" + std::to_string(*event.afterMilliseconds);
    if (!event.raw.empty()) {
        out += ",\"raw\":";
        AppendJsonText(out, event.raw);
    }
    if (event.process) out += ",\"process\":" + std::to_string(*event.process);
    out += "}\r\n";
    return out;
}

}  // namespace brevon::check

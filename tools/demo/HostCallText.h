#pragma once
// The stand-in host's log lines (see standin/host/StandInControl.h) told as a reader wants them.
#include <string>

namespace brevon::demo {

// `line` is one recorded call; `activeDocument` the name of the document active as it came.
std::wstring ReadableCall(const std::wstring& line, const std::wstring& activeDocument);

// `line` is an event the watcher fired, with what the add-in answered.
std::wstring ReadableEvent(const std::wstring& line);

// What the add-in answered to the event in `line`; S_OK when the line cannot be read.
long EventAnswer(const std::wstring& line);

// The text of a status code: S_OK, or 0x8XXXXXXX with its name where the demo knows it.
std::wstring StatusText(long status);

}  // namespace brevon::demo

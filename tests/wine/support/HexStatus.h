#pragma once
// How a status code is shown everywhere in the tests and the tools: "0x80070057", as the
// stand-in host writes it in its log and the debugger output shows it.
#include <string>

namespace brevon::testing {

std::string HexStatus(long status);
std::wstring WideHexStatus(long status);

}  // namespace brevon::testing

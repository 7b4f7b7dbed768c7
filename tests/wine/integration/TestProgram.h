#pragma once
// What the test program was started with.
#include <string>

namespace brevon::integration {

// The add-in module's Windows path, from the command line.
const std::wstring& AddInModuleFile();
// BrevonCheck.exe's Windows path, when the command line names it; else empty.
const std::wstring& StationCheckFile();

}  // namespace brevon::integration

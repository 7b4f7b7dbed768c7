#pragma once
// What the test program was started with.
#include <string>

namespace brevon::integration {

// The add-in module's Windows path, from the command line.
const std::wstring& AddInModuleFile();
// BrevonCheck.exe's Windows path, when the command line names it; else empty.
const std::wstring& StationCheckFile();
// The settings file of the slow file server that the test's Wine processes preload
// (tests/wine/check/SlowPaths.c), when the command line names it; else empty.
const std::wstring& SlowPathsSettingsFile();

}  // namespace brevon::integration

// The add-in DLL with the stand-in host under Wine:
//   brevon_integration_tests <DI4300BrevonAddIn.dll> [<BrevonCheck.exe> [<slow-paths.conf>]]
//                            [gtest options]
// The tests run in one single-threaded apartment, as the host's user interface does.
#include <windows.h>

#include <objbase.h>

#include <chrono>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "TestProgram.h"
#include "tests/wine/faults/CaseWatchdog.h"
#include "tests/wine/support/ThreadStarts.h"
#include "tests/wine/support/UnmanagedWindows.h"
#include "tests/wine/support/WindowsPath.h"

namespace brevon::integration {
namespace {

std::wstring moduleFile;
std::wstring checkFile;
std::wstring slowPathsFile;

}  // namespace

const std::wstring& AddInModuleFile() {
    return moduleFile;
}

const std::wstring& StationCheckFile() {
    return checkFile;
}

const std::wstring& SlowPathsSettingsFile() {
    return slowPathsFile;
}

}  // namespace brevon::integration

int wmain(int argc, wchar_t** argv) {
    // Before any window: Wine's X11 driver reads this once.
    brevon::testing::UseUnmanagedWindows();
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the cases needs no module.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr,
                     "usage: brevon_integration_tests <DI4300BrevonAddIn.dll> [<BrevonCheck.exe> "
                     "[<slow-paths.conf>]]\n");
        return 2;
    }
    brevon::integration::moduleFile = brevon::testing::WindowsPath(argv[1]);
    if (argc >= 3) brevon::integration::checkFile = brevon::testing::WindowsPath(argv[2]);
    if (argc == 4) brevon::integration::slowPathsFile = brevon::testing::WindowsPath(argv[3]);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    int status = 0;
    {
        const brevon::faults::WatchdogScope watchdog(std::chrono::seconds(120),
                                                     "the integration tests");
        status = RUN_ALL_TESTS();
    }
    CoUninitialize();
    return brevon::testing::OnceEveryThreadHasStarted(status);
}

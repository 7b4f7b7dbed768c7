// The add-in DLL with the stand-in host under Wine:
//   brevon_integration_tests <DI4300BrevonAddIn.dll> [<BrevonCheck.exe>] [gtest options]
// The tests run in one single-threaded apartment, as the host's user interface does.
#include <windows.h>

#include <objbase.h>

#include <cstdio>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "TestProgram.h"
#include "platform/win32/com/Unique.h"
#include "tests/wine/support/ThreadStarts.h"
#include "tests/wine/support/UnmanagedWindows.h"
#include "tests/wine/support/WindowsPath.h"

namespace brevon::integration {
namespace {

std::wstring moduleFile;
std::wstring checkFile;

// Ends a program that hangs, so that a stuck box or dialog fails the run instead of holding it.
class Watchdog {
  public:
    explicit Watchdog(DWORD milliseconds)
        : done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), thread_([this, milliseconds] {
              if (WaitForSingleObject(done_.Get(), milliseconds) == WAIT_TIMEOUT) {
                  std::fprintf(stderr, "the integration tests hung; ending them\n");
                  std::fflush(stderr);
                  TerminateProcess(GetCurrentProcess(), 3);
              }
          }) {}
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    ~Watchdog() {
        SetEvent(done_.Get());
        thread_.join();
    }

  private:
    win32::UniqueHandle done_;
    std::thread thread_;
};

}  // namespace

const std::wstring& AddInModuleFile() {
    return moduleFile;
}

const std::wstring& StationCheckFile() {
    return checkFile;
}

}  // namespace brevon::integration

int wmain(int argc, wchar_t** argv) {
    // Before any window: Wine's X11 driver reads this once.
    brevon::testing::UseUnmanagedWindows();
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the cases needs no module.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    if (argc != 2 && argc != 3) {
        std::fprintf(
            stderr,
            "usage: brevon_integration_tests <DI4300BrevonAddIn.dll> [<BrevonCheck.exe>]\n");
        return 2;
    }
    brevon::integration::moduleFile = brevon::testing::WindowsPath(argv[1]);
    if (argc == 3) brevon::integration::checkFile = brevon::testing::WindowsPath(argv[2]);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    int status = 0;
    {
        const brevon::integration::Watchdog watchdog(120 * 1000);
        status = RUN_ALL_TESTS();
    }
    CoUninitialize();
    return brevon::testing::OnceEveryThreadHasStarted(status);
}

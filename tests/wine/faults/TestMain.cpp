// The fault and hostile-input tests of the real DLL under Wine:
//   <test program> [gtest options]
// The cases run in one single-threaded apartment, as the host's user interface does. Every
// case has a watchdog, and any processor exception in the process is counted as a crash.
#include <windows.h>

#include <objbase.h>

#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "tests/wine/faults/CaseWatchdog.h"
#include "tests/wine/faults/ResultsTable.h"
#include "tests/wine/faults/Station.h"
#include "tests/wine/faults/World.h"
#include "tests/wine/support/ThreadStarts.h"
#include "tests/wine/support/UnmanagedWindows.h"

namespace {

constexpr auto kCaseLimit = std::chrono::seconds(280);

class WatchEachCase final : public ::testing::EmptyTestEventListener {
  public:
    void OnTestStart(const ::testing::TestInfo& test) override {
        scope_.emplace(kCaseLimit, std::string(test.test_suite_name()) + "." + test.name());
    }
    void OnTestEnd(const ::testing::TestInfo&) override { scope_.reset(); }

  private:
    std::optional<brevon::faults::WatchdogScope> scope_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Before any window: Wine's X11 driver reads this once.
    brevon::testing::UseUnmanagedWindows();
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    brevon::faults::WatchForCrashes();
    brevon::faults::StartWatchdog();
    brevon::faults::Station::Get();
    // The debugger output and the add-in's runtime set up what they keep at the first
    // failure: the first failure in a case must not count as handles it left.
    brevon::faults::WarmUpTheAddIn();
    ::testing::UnitTest::GetInstance()->listeners().Append(new WatchEachCase);
    const int status = RUN_ALL_TESTS();
    brevon::faults::PrintResults();
    // The station's answerer and hook go with the process: nothing of theirs is left to
    // release before the apartment ends.
    CoUninitialize();
    return brevon::testing::OnceEveryThreadHasStarted(status);
}

// The adapters run in the host's single-threaded apartment; so do their tests.
#include <objbase.h>

#include <gtest/gtest.h>

#include "tests/wine/support/ThreadStarts.h"
#include "tests/wine/support/UnmanagedWindows.h"

int main(int argc, char** argv) {
    brevon::testing::UseUnmanagedWindows();
    testing::InitGoogleTest(&argc, argv);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    const int result = RUN_ALL_TESTS();
    CoUninitialize();
    return brevon::testing::OnceEveryThreadHasStarted(result);
}

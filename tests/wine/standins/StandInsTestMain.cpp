// The stand-ins' tests run in one single-threaded apartment, as a host's user interface does.
#include <windows.h>

#include <objbase.h>

#include <gtest/gtest.h>

#include "tests/wine/support/ThreadStarts.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    const int status = RUN_ALL_TESTS();
    CoUninitialize();
    return brevon::testing::OnceEveryThreadHasStarted(status);
}

// The component's Wine tests: ComponentTests <DI4300BrevonAddIn.dll> [gtest options]
#include <windows.h>

#include <objbase.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "AddInModule.h"
#include "tests/wine/support/ThreadStarts.h"
#include "tests/wine/support/WindowsPath.h"

int wmain(int argc, wchar_t** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the cases needs no module.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    if (argc != 2) {
        std::fprintf(stderr, "usage: ComponentTests <DI4300BrevonAddIn.dll>\n");
        return 2;
    }
    if (!brevon::test::LoadAddInModule(brevon::testing::WindowsPath(argv[1]))) {
        std::fprintf(stderr, "cannot load %ls with its four exports\n", argv[1]);
        return 2;
    }
    // The host's thread: a single-threaded apartment.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    int result = RUN_ALL_TESTS();
    CoUninitialize();
    return brevon::testing::OnceEveryThreadHasStarted(result);
}

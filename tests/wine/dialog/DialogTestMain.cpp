#include <gtest/gtest.h>

#include "tests/wine/support/ThreadStarts.h"
#include "tests/wine/support/UnmanagedWindows.h"

int main(int argc, char** argv) {
    brevon::testing::UseUnmanagedWindows();  // before the first window
    testing::InitGoogleTest(&argc, argv);
    return brevon::testing::OnceEveryThreadHasStarted(RUN_ALL_TESTS());
}

#include <gtest/gtest.h>

#include "tests/wine/support/UnmanagedWindows.h"

int main(int argc, char** argv) {
    brevon::testing::UseUnmanagedWindows();  // before the first window
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

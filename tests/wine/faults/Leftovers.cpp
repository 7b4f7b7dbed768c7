#include "tests/wine/faults/Leftovers.h"

#include <chrono>

#include "tests/wine/support/MessagePump.h"

namespace brevon::faults {

bool NothingLeft(const footprint::ProcessFootprint& left) {
    return left.kernelHandles == 0 && left.gdiObjects == 0 && left.windows == 0 && left.menus == 0;
}

footprint::ProcessFootprint LeftSince(const footprint::ProcessFootprint& before) {
    footprint::ProcessFootprint left = footprint::ProcessFootprint::Now() - before;
    for (int i = 0; i < 20 && !(NothingLeft(left) && left.threads == 0); ++i) {
        testing::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
        left = footprint::ProcessFootprint::Now() - before;
    }
    return left;
}

}  // namespace brevon::faults

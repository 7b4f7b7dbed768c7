#include "tests/wine/faults/CheckedRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>

#include "tests/wine/faults/CaseWatchdog.h"
#include "tests/wine/faults/Leftovers.h"
#include "tests/wine/faults/ResultsTable.h"
#include "tests/wine/faults/Station.h"
#include "tests/wine/support/StatusAssertions.h"

namespace brevon::faults {
namespace {

struct Left {
    HeldOnHost held;
    footprint::ProcessFootprint footprint;
};

Left RunOnce(const std::string& name, const std::function<void()>& machine,
             const std::function<void(World&)>& steps) {
    const WatchdogScope watchdog(std::chrono::seconds(90), name);
    Left left;
    PrepareMachine();
    if (machine) machine();
    World world;
    if (!world.Ready()) {
        ADD_FAILURE() << "the world cannot be made";
        return left;
    }
    const auto before = footprint::ProcessFootprint::Now();
    steps(world);
    EXPECT_HR(S_OK, world.Disconnect());
    left.held = world.Held();
    left.footprint = LeftSince(before);
    return left;
}

}  // namespace

void RunChecked(const std::string& name, const std::string& group,
                const std::function<void()>& machine, const std::function<void(World&)>& steps) {
    const long crashesBefore = Crashes();
    {
        SCOPED_TRACE("the first run, to warm up");
        RunOnce(name, machine, steps);
    }
    ResultRow row;
    row.scenario = name;
    row.group = group;
    row.cases = 1;
    row.faultsMet = 1;
    Left left;
    {
        SCOPED_TRACE("the second run");
        left = RunOnce(name, machine, steps);
    }
    // A cache the platform fills once does not fill again, and on a busy machine the platform
    // may let go of a box's objects a moment late; a leak leaves as much again every time.
    for (int again = 0; again < 3 && !NothingLeft(left.footprint); ++again) {
        SCOPED_TRACE("another run, as the one before left " + left.footprint.Describe());
        ++row.repeated;
        left = RunOnce(name, machine, steps);
    }
    EXPECT_EQ(Describe(left.held), Describe(HeldOnHost{})) << "references left after disconnect";
    EXPECT_TRUE(NothingLeft(left.footprint))
        << "left after disconnect: " << left.footprint.Describe();

    row.crashes = Crashes() - crashesBefore;
    row.referencesLeft = left.held.Total();
    row.handlesLeft = std::llabs(left.footprint.kernelHandles);
    row.gdiLeft = std::llabs(left.footprint.gdiObjects);
    row.windowsLeft = std::llabs(left.footprint.windows);
    row.menusLeft = std::llabs(left.footprint.menus);
    EXPECT_EQ(row.crashes, 0);
    AddResult(row);
}

}  // namespace brevon::faults

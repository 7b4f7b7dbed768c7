#include "AddInFixture.h"

#include "tests/wine/support/HexStatus.h"

namespace brevon::integration {

void AddInFixture::SetUp() {
    ASSERT_NO_FATAL_FAILURE(faults::PrepareMachine());
    world_.emplace();
    ASSERT_TRUE(world_->Ready());
}

void AddInFixture::TearDown() {
    // Releasing the add-in releases its watcher, so the folders can go.
    world_.reset();
    faults::CleanMachine();
}

std::wstring ModuleHandleText() {
    const auto handle = reinterpret_cast<UINT_PTR>(GetModuleHandleW(L"DI4300BrevonAddIn.dll"));
    return testing::WideHexStatus(static_cast<long>(handle));
}

}  // namespace brevon::integration

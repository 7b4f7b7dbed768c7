#pragma once
// One connected world per test, as the fault tests make it (tests/wine/faults/World.h): a
// fresh stand-in host, the add-in created by its ProgID, and the station's journal and box
// answerer. The machine starts each test as PrepareMachine leaves it; a test changes what it
// needs before it connects.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/wine/faults/Station.h"
#include "tests/wine/faults/World.h"

namespace brevon::integration {

class AddInFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    faults::World& World() { return *world_; }
    HRESULT Connect(LONG cookie = 7) { return world_->Connect(cookie); }
    HRESULT Disconnect() { return world_->Disconnect(); }
    VARIANT_BOOL ConnectAnswer() const { return world_->connectAnswer; }
    std::wstring BvnPath() { return world_->BvnPath(); }
    LONG References(StandInObject which) {
        return standin::OutstandingReferences(world_->Host(), which);
    }

    // What the add-in did to its world since the journal was cleared (faults::Station).
    static std::vector<std::wstring> Actions() { return faults::Station::Get().Actions(); }
    static std::vector<std::wstring> Events() { return faults::Station::Get().Events(); }
    static void ClearJournal() { faults::Station::Get().Clear(); }

  private:
    std::optional<faults::World> world_;
};

// The add-in module's handle as the stand-in logs it.
std::wstring ModuleHandleText();

}  // namespace brevon::integration

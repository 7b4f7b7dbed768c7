#pragma once
// The scripted demo: the add-in connected, the arm software naming parts one after another,
// the add-in disconnected; each step checked against what a user of the real host would see.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/wine/support/BoxReader.h"
#include "tests/wine/support/Journal.h"
#include "tools/demo/DemoHost.h"
#include "tools/demo/Transcript.h"
#include "tools/demo/Watchdog.h"

namespace brevon::demo {

struct ScenarioSettings {
    bool firstRun = false;        // the parts directory is missing: box, then dialog
    bool registryEntry = true;    // the arm software's registry entry is there
    std::wstring partsDirectory;  // where the part documents are, or are chosen in the dialog
    LONG cookie = 42;
};

class Scenario {
  public:
    Scenario(DemoHost& host, Transcript& transcript, testing::Journal& journal, Watchdog& watchdog,
             ScenarioSettings settings);

    // Every step in turn; false, after a line that says why, at the first that did not happen
    // as expected.
    bool Run();

  private:
    struct Item {
        std::wstring seen;   // as the host saw it, see Seen()
        std::wstring brief;  // for the line that says it happened
    };
    struct Expected {
        std::vector<Item> items;  // in order
        bool fileStays = false;   // the part-change file is still there afterwards
        bool eventFails = false;  // the add-in answers an event with a failure
        bool everyCall = false;   // every call counts, not only opens, commands and failures
        bool fileMatters = true;  // whether the part-change file is checked at all
        std::wstring deletedNote = L"the part-change file deleted";
    };

    bool Connect();
    bool PartChange(const std::wstring& title, const std::function<void()>& write,
                    const Expected& expected);
    bool Disconnect();
    // The host's objects that the add-in held, and the host's observer, once it is all over.
    bool CheckNothingHeld();

    // Waits until what is expected has come and things have been quiet for a moment.
    void Settle(std::size_t mark, const Expected& expected, bool needEvent);
    bool Check(const std::wstring& title, std::size_t mark, const Expected& expected);

    Item Call(const std::wstring& line, const std::wstring& brief) const;
    Item Box(const std::wstring& title, testing::BoxIcon icon, const std::wstring& text) const;
    Item Opened(const std::wstring& part) const;
    std::vector<Item> OpenedWithCommands(const std::wstring& part) const;
    Item Warning() const;
    std::wstring Document(const std::wstring& part) const;
    bool FileThere() const;

    DemoHost& host_;
    Transcript& transcript_;
    testing::Journal& journal_;
    Watchdog& watchdog_;
    const ScenarioSettings settings_;
    std::wstring file_;  // where the arm software writes, empty without its registry entry
};

}  // namespace brevon::demo

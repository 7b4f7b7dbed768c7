#pragma once
// What every case of a Wine test of the add-in with the stand-in host shares within its
// process, made once on the test's thread so that its threads, hooks and handles lie inside
// every footprint taken: the journal of what reached the world around the add-in, the box
// answerer, the record of windows as they are made, and the count of processor exceptions
// (crashes) in any thread.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/wine/integration/WindowCreations.h"
#include "tests/wine/support/BoxAnswerer.h"
#include "tests/wine/support/Journal.h"

namespace brevon::faults {

class Station {
  public:
    static Station& Get();

    testing::Journal& Journal() { return journal_; }

    // What reached the world since the last Clear, in order: the host's and the watcher's
    // calls as the stand-in logs them, "box \"title\" icon \"text\"" for each message box (as
    // answered) and "window \"caption\"" for any other window; the events are left out.
    std::vector<std::wstring> Actions();
    // The watcher's events since the last Clear, "OnFileChanged(n) -> 0xSTATUS".
    std::vector<std::wstring> Events() const;
    // The answer of each of those events.
    std::vector<HRESULT> EventAnswers() const;
    // The texts of the boxes since the last Clear, as answered.
    std::vector<std::wstring> BoxTexts();
    void Clear() { journal_.Clear(); }
    // Boxes are answered as they come; a program whose tests answer them themselves, to keep
    // several open at once, stops that for good. Boxes not answered here show as
    // "box (not answered)" among the actions.
    void StopAnsweringBoxes() { boxes_.reset(); }

  private:
    Station();
    std::vector<testing::AnsweredBox> AnsweredSoFar();

    testing::Journal journal_;
    std::optional<testing::BoxAnswerer> boxes_;
    integration::WindowCreations windows_;
};

// Processor exceptions (access violations, stack overflows, heap corruption...) raised in this
// process since it started, caught or not: each is a crash of whatever raised it.
long Crashes();
// Counts them from now on, and ends the process with a line on any that nothing handles.
void WatchForCrashes();

}  // namespace brevon::faults

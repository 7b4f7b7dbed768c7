#pragma once
// Answers the message boxes that this process shows, from a thread of its own, and tells the
// test what each one looked like. A box that never comes makes WaitFor return short after its
// timeout; a box that comes while the answerer lives is always answered, so no test hangs on
// one. Every visible dialog of class "#32770" counts as a box, so a test of a dialog window
// must not keep an answerer alive while that dialog is open.
// Link brevon_wine_support; under Xvfb call UseUnmanagedWindows() (UnmanagedWindows.h) first.
//
//   BoxAnswerer answerer;
//   boxes.Show(L"text", L"title", MessageIcon::Exclamation);   // returns once answered
//   const auto seen = answerer.WaitFor(1);
//   ASSERT_EQ(seen.size(), 1u);
//   EXPECT_EQ(seen[0].icon, BoxIcon::Exclamation);
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/wine/support/BoxReader.h"

namespace brevon::testing {

// What each box looked like just before it was answered.
using AnsweredBox = BoxContents;

class BoxAnswerer {
  public:
    // Starts watching at once: every dialog box of class "#32770" that becomes visible in this
    // process is recorded and its OK button pressed (its first button when it has no OK).
    BoxAnswerer();
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;
    ~BoxAnswerer();

    // Waits until `count` boxes in all have been answered, or `timeout` has passed, and
    // returns every box answered so far.
    std::vector<AnsweredBox> WaitFor(std::size_t count,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(5));
    std::vector<AnsweredBox> Answered() const;
    // Forgets the boxes answered so far (a long run keeps no record of every one); WaitFor then
    // counts from zero again.
    void Forget();

  private:
    void Run();
    void Sweep();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<AnsweredBox> answered_;
    std::vector<HWND> pressed_;  // boxes answered that may still be closing
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace brevon::testing

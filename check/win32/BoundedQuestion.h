#pragma once
// A question about a path that a server which never answers could hold up for minutes, asked
// on a thread of its own: the check waits for it no longer than its bound.
#include <chrono>
#include <functional>

namespace brevon::check {

struct BoundedAnswer {
    bool answered = false;
    std::chrono::milliseconds took{0};
};

// Runs `question` on a new thread and waits for it at most `bound`. A question that answered
// has ended its thread; one still held is left to itself and ends with the process, so that
// it must own everything it touches.
BoundedAnswer AskWithin(std::function<void()> question, std::chrono::milliseconds bound);

}  // namespace brevon::check

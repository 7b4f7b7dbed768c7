#pragma once
// Ends the demo with a clear line when a step hangs where no timeout of its own can reach it,
// for example inside a call that waits on a window nobody answers.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "tools/demo/Transcript.h"

namespace brevon::demo {

class Watchdog {
  public:
    explicit Watchdog(Transcript& transcript);
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    ~Watchdog();

    // From now on `what` has `limit` to finish; replaces what was armed before.
    void Arm(std::chrono::seconds limit, std::wstring what);
    void Disarm();

  private:
    void Run();

    Transcript& transcript_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::seconds limit_{0};
    std::wstring what_;
    std::thread thread_;
};

}  // namespace brevon::demo

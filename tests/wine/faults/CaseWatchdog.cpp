#include "tests/wine/faults/CaseWatchdog.h"

#include <windows.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace brevon::faults {
namespace {

using Clock = std::chrono::steady_clock;

class Watchdog {
  public:
    Watchdog() {
        std::thread([this] { Run(); }).detach();
    }

    void Push(std::chrono::seconds limit, std::string what) {
        const std::lock_guard lock(mutex_);
        armed_.push_back({Clock::now() + limit, std::move(what)});
        changed_.notify_all();
    }
    void Pop() {
        const std::lock_guard lock(mutex_);
        if (!armed_.empty()) armed_.pop_back();
        changed_.notify_all();
    }

  private:
    struct Armed {
        Clock::time_point deadline;
        std::string what;
    };

    // Lives as long as the process: it must still be there when the last case hangs.
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (armed_.empty()) {
                changed_.wait(lock);
                continue;
            }
            const Armed innermost = armed_.back();
            changed_.wait_until(lock, innermost.deadline);
            if (!armed_.empty() && armed_.back().deadline == innermost.deadline &&
                Clock::now() >= innermost.deadline) {
                std::fprintf(stderr, "hang: %s did not finish in time; ending the tests\n",
                             innermost.what.c_str());
                std::fflush(stderr);
                TerminateProcess(GetCurrentProcess(), 3);
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Armed> armed_;
};

Watchdog& TheWatchdog() {
    static Watchdog* watchdog = new Watchdog;  // never destroyed: its thread runs to the end
    return *watchdog;
}

}  // namespace

WatchdogScope::WatchdogScope(std::chrono::seconds limit, std::string what) {
    TheWatchdog().Push(limit, std::move(what));
}

WatchdogScope::~WatchdogScope() {
    TheWatchdog().Pop();
}

void StartWatchdog() {
    TheWatchdog();
}

}  // namespace brevon::faults

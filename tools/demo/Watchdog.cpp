#include "tools/demo/Watchdog.h"

#include <windows.h>

namespace brevon::demo {

Watchdog::Watchdog(Transcript& transcript) : transcript_(transcript) {
    thread_ = std::thread([this] { Run(); });
}

Watchdog::~Watchdog() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void Watchdog::Arm(std::chrono::seconds limit, std::wstring what) {
    {
        const std::lock_guard lock(mutex_);
        armed_ = true;
        limit_ = limit;
        deadline_ = std::chrono::steady_clock::now() + limit;
        what_ = std::move(what);
    }
    changed_.notify_all();
}

void Watchdog::Disarm() {
    {
        const std::lock_guard lock(mutex_);
        armed_ = false;
    }
    changed_.notify_all();
}

void Watchdog::Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!armed_) {
            changed_.wait(lock);
            continue;
        }
        if (changed_.wait_until(lock, deadline_) == std::cv_status::no_timeout) continue;
        if (!armed_ || std::chrono::steady_clock::now() < deadline_) continue;
        transcript_.Write(Source::Check, L"FAILED: " + what_ + L" did not finish within " +
                                             std::to_wstring(limit_.count()) + L" s");
        // The thread that hangs cannot be unwound: end here, with the failure status.
        TerminateProcess(GetCurrentProcess(), 1);
    }
}

}  // namespace brevon::demo

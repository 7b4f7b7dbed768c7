#include "tests/wine/support/BoxAnswerer.h"

#include <algorithm>

namespace brevon::testing {
namespace {

constexpr auto kSweepInterval = std::chrono::milliseconds(10);

}  // namespace

BoxAnswerer::BoxAnswerer() : thread_([this] { Run(); }) {}

BoxAnswerer::~BoxAnswerer() {
    stopping_ = true;
    thread_.join();
}

std::vector<AnsweredBox> BoxAnswerer::WaitFor(std::size_t count,
                                              std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return answered_.size() >= count; });
    return answered_;
}

void BoxAnswerer::Forget() {
    const std::lock_guard<std::mutex> lock(mutex_);
    answered_.clear();
}

std::vector<AnsweredBox> BoxAnswerer::Answered() const {
    const std::lock_guard lock(mutex_);
    return answered_;
}

void BoxAnswerer::Run() {
    while (!stopping_) {
        Sweep();
        std::this_thread::sleep_for(kSweepInterval);
    }
    // Whatever is still open is answered too, so nobody waits on it.
    Sweep();
}

void BoxAnswerer::Sweep() {
    // A box already answered may take a moment to close; it is pressed only once. Those gone
    // are forgotten before looking: one that goes between the look and the forgetting would
    // otherwise count as a new box.
    std::erase_if(pressed_, [](HWND box) { return !IsWindow(box); });
    const std::vector<HWND> found = VisibleWindows(true);
    for (HWND window : found) {
        if (std::find(pressed_.begin(), pressed_.end(), window) != pressed_.end()) continue;
        AnsweredBox box = ReadBox(window);
        int answer = IDOK;
        if (std::find(box.buttons.begin(), box.buttons.end(), IDOK) == box.buttons.end() &&
            !box.buttons.empty()) {
            answer = box.buttons.front();
        }
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, answer)));
        pressed_.push_back(window);
        {
            const std::lock_guard lock(mutex_);
            answered_.push_back(std::move(box));
        }
        changed_.notify_all();
    }
}

}  // namespace brevon::testing

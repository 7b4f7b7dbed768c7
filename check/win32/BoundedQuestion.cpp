#include "check/win32/BoundedQuestion.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace brevon::check {

namespace {

struct Answer {
    std::mutex lock;
    std::condition_variable came;
    bool started = false;
    bool answered = false;
    std::chrono::milliseconds took{0};
};

}  // namespace

BoundedAnswer AskWithin(std::function<void()> question, std::chrono::milliseconds bound) {
    const auto answer = std::make_shared<Answer>();
    std::thread asking([answer, question = std::move(question)] {
        {
            const std::lock_guard guard(answer->lock);
            answer->started = true;
            answer->came.notify_all();
        }
        const auto start = std::chrono::steady_clock::now();
        question();
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        const std::lock_guard guard(answer->lock);
        answer->answered = true;
        answer->took = took;
        answer->came.notify_all();
    });

    std::unique_lock guard(answer->lock);
    // The bound is for the path, not for a busy machine starting the thread; and a process
    // that ends while one of its threads is still starting can crash inside Wine.
    answer->came.wait(guard, [&] { return answer->started; });
    answer->came.wait_for(guard, bound, [&] { return answer->answered; });
    const bool answered = answer->answered;
    guard.unlock();
    // A thread that answered is ended before the check goes on.
    if (answered) {
        asking.join();
    } else {
        asking.detach();
    }
    guard.lock();
    return {answer->answered, answer->took};
}

}  // namespace brevon::check

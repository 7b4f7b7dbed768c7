// How long the parts directory takes to answer, asked as the add-in asks at each part change
// (whether a path there exists), on a thread of its own: a server that never answers would
// hold that thread, never the check.
#include <windows.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "check/PartChangeFileTracker.h"
#include "check/win32/DeeperChecks.h"

namespace brevon::check {

namespace {

constexpr std::chrono::milliseconds kSlow{1000};

struct Answer {
    std::mutex lock;
    std::condition_variable came;
    bool started = false;
    bool answered = false;
    std::chrono::milliseconds took{0};
};

}  // namespace

CheckResult PartsDirectoryAnswer(const std::wstring& directory, std::chrono::milliseconds bound) {
    const auto answer = std::make_shared<Answer>();
    std::thread asking([answer, directory] {
        {
            const std::lock_guard guard(answer->lock);
            answer->started = true;
            answer->came.notify_all();
        }
        const auto start = std::chrono::steady_clock::now();
        GetFileAttributesW(directory.c_str());
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        const std::lock_guard guard(answer->lock);
        answer->answered = true;
        answer->took = took;
        answer->came.notify_all();
    });

    std::unique_lock guard(answer->lock);
    // The bound is for the directory, not for a busy machine starting the thread; and a
    // process that ends while one of its threads is still starting can crash inside Wine.
    answer->came.wait(guard, [&] { return answer->started; });
    answer->came.wait_for(guard, bound, [&] { return answer->answered; });
    const bool answered = answer->answered;
    guard.unlock();
    // A thread that answered is ended before the check goes on; one held by a server that
    // does not answer is left to itself and ends with the process.
    if (answered) {
        asking.join();
    } else {
        asking.detach();
    }
    guard.lock();
    CheckResult result{"parts-directory-answer", Outcome::Ok, {}, {}};
    if (!answer->answered) {
        result.outcome = Outcome::Problem;
        result.detail = L"The parts directory " + directory + L" did not answer within " +
                        DurationText(bound.count()) +
                        L": at every part change the host waits for it, and the part may not "
                        L"open.";
        result.advice =
            L"Check the network connection and the server that holds the parts directory (a "
            L"drive that is mapped but not connected, a server asleep), or set a parts "
            L"directory on a drive that answers.";
    } else if (answer->took > kSlow) {
        result.outcome = Outcome::Note;
        result.detail = L"The parts directory " + directory + L" took " +
                        DurationText(answer->took.count()) +
                        L" to answer: the host waits that long at every part change.";
        result.advice =
            L"A slow or sleeping file server: have the share kept awake, or keep the parts on "
            L"a faster drive.";
    } else {
        result.detail = L"The parts directory " + directory + L" answered in " +
                        DurationText(answer->took.count()) + L".";
    }
    return result;
}

}  // namespace brevon::check

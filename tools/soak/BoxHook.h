#pragma once
// Answers every message box this thread shows the moment it is activated, as a user pressing
// Enter at once would, and counts them, and those whose text is not one of `expected`. Keeps
// nothing else, so that a soak's memory does not grow with its boxes. One at a time.
#include <windows.h>

#include <string>
#include <vector>

namespace brevon::soak {

class BoxHook {
  public:
    explicit BoxHook(std::vector<std::wstring> expected);
    BoxHook(const BoxHook&) = delete;
    BoxHook& operator=(const BoxHook&) = delete;
    ~BoxHook();

    long Answered() const { return answered_; }
    long Unexpected() const { return unexpected_; }
    // The first text that was not expected, for the report.
    const std::wstring& FirstUnexpected() const { return firstUnexpected_; }

  private:
    static LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam);
    void Answer(HWND box);

    std::vector<std::wstring> expected_;
    long answered_ = 0;
    long unexpected_ = 0;
    std::wstring firstUnexpected_;
    HWND last_ = nullptr;  // activated again before it closes: answered already
    HHOOK hook_ = nullptr;
};

}  // namespace brevon::soak

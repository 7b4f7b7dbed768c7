#pragma once
// The demo host's window in interactive mode: the transcript as it grows, under a line that
// says how to name a part. Closing it ends the host.
#include <windows.h>

#include <string>

namespace brevon::demo {

class InteractiveWindow {
  public:
    explicit InteractiveWindow(const std::wstring& hint);
    InteractiveWindow(const InteractiveWindow&) = delete;
    InteractiveWindow& operator=(const InteractiveWindow&) = delete;
    ~InteractiveWindow();

    // From any thread.
    void Append(const std::wstring& line);
    // Asks the window to close, as its close box does; from any thread.
    void Close();

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
};

}  // namespace brevon::demo

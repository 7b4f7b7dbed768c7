#pragma once
// Under Xvfb there is no window manager, and Wine's X11 driver waits two seconds for one at
// every closing top-level window (each message box). Windows that Wine does not hand to a
// window manager close at once. Call this first thing in main, before any window exists:
// the driver reads the setting once, when it loads.
namespace brevon::testing {

void UseUnmanagedWindows();

}  // namespace brevon::testing

#pragma once
// Records every captioned top-level window made on this thread (message boxes, the dialog)
// in a journal at the moment it is made, before it shows: a box as a Box sighting without its
// looks (the box answerer has them once it is answered), any other window as a Window with
// its caption. One at a time per process.
#include <windows.h>

#include "tests/wine/support/Journal.h"

namespace brevon::integration {

class WindowCreations {
  public:
    explicit WindowCreations(testing::Journal& journal);
    WindowCreations(const WindowCreations&) = delete;
    WindowCreations& operator=(const WindowCreations&) = delete;
    ~WindowCreations();

  private:
    HHOOK hook_ = nullptr;
};

}  // namespace brevon::integration

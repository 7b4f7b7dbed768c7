#pragma once
// Modal message boxes (MessageBoxW), owned by the calling thread's active window if any.
#include "platform/MessageBoxes.h"

namespace brevon::win32 {

class Win32MessageBoxes final : public MessageBoxes {
  public:
    // Fails with the platform's status when no box can be made.
    void Show(const std::wstring& text, const std::wstring& title, MessageIcon icon) override;
};

}  // namespace brevon::win32

#pragma once
// Modal message boxes with an OK button only; the answer is never used.
#include <string>

namespace brevon {

enum class MessageIcon { Information, Exclamation };

class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // Returns once the user has closed the box. Window messages keep flowing meanwhile,
    // so other calls into the add-in may run before this returns.
    virtual void Show(const std::wstring& text, const std::wstring& title, MessageIcon icon) = 0;
};

}  // namespace brevon

#pragma once
// Full paths as the platform resolves them, through GetFullPathNameW.
#include "platform/FullPaths.h"

namespace brevon::win32 {

class Win32FullPaths final : public FullPaths {
  public:
    // Against this process's current directory (and each drive's own, kept by the platform).
    std::optional<std::wstring> FullPath(const std::wstring& path) override;
};

}  // namespace brevon::win32

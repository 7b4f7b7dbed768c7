#pragma once
// The local-machine hive through the platform's single-byte (ANSI) registry functions.
#include "platform/Registry.h"

namespace brevon::win32 {

class Win32Registry final : public Registry {
  public:
    // Opens for KEY_READ, with KEY_WOW64_64KEY for the 64-bit view; the path is converted to
    // the system code page first. Only ERROR_FILE_NOT_FOUND (or no such view) is NotThere.
    std::unique_ptr<RegistryKey> OpenLocalMachineKey(const std::wstring& path, RegistryView view,
                                                     KeyOpenFailure* failure = nullptr) override;
};

}  // namespace brevon::win32

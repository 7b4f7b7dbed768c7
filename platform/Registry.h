#pragma once
// Read access to the local-machine registry hive.
#include <memory>
#include <optional>
#include <string>

namespace brevon {

class RegistryKey {
  public:
    // Destroying the key closes it.
    virtual ~RegistryKey() = default;
    // The value as text when it is a plain string (REG_SZ), read whole and without its
    // terminating zero; nothing when it is missing or of another type.
    virtual std::optional<std::wstring> ReadString(const std::wstring& valueName) = 0;
};

class Registry {
  public:
    virtual ~Registry() = default;
    // Opens a key of HKEY_LOCAL_MACHINE for reading; nothing when the open does not succeed.
    virtual std::unique_ptr<RegistryKey> OpenLocalMachineKey(const std::wstring& path) = 0;
};

}  // namespace brevon

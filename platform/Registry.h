#pragma once
// Read access to the local-machine hive.
#include <memory>
#include <optional>
#include <string>

namespace brevon {

// The two views of HKEY_LOCAL_MACHINE\Software that 64-bit Windows keeps: its 32-bit programs,
// this add-in among them, see the 32-bit one unless they ask for the other. 32-bit Windows has
// the 32-bit view alone.
enum class RegistryView { Bits32, Bits64 };

class RegistryKey {
  public:
    // Destroying the key closes it.
    virtual ~RegistryKey() = default;
    // The value as text when it is a plain string (REG_SZ), read whole and without its
    // terminating zero; nothing when it is missing or of another type.
    virtual std::optional<std::wstring> ReadString(const std::wstring& valueName) = 0;
};

// Why a key was not opened: it is not there (nor is the view), or it is there and the open was
// refused (its rights, or any other failure).
enum class KeyOpenFailure { NotThere, Refused };

class Registry {
  public:
    virtual ~Registry() = default;
    // Opens a key of HKEY_LOCAL_MACHINE for reading in that view; nothing when the open does
    // not succeed, or when the platform has no such view, and then why in *failure when asked.
    virtual std::unique_ptr<RegistryKey> OpenLocalMachineKey(const std::wstring& path,
                                                             RegistryView view,
                                                             KeyOpenFailure* failure = nullptr) = 0;
};

}  // namespace brevon

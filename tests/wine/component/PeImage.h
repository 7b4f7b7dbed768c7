#pragma once
// Reading the directories of a module as the loader mapped it.
#include <windows.h>

#include <string>
#include <vector>

namespace brevon::test {

template <typename T>
const T* AtRva(HMODULE module, DWORD rva) {
    return reinterpret_cast<const T*>(reinterpret_cast<const BYTE*>(module) + rva);
}

inline const IMAGE_DATA_DIRECTORY& Directory(HMODULE module, int index) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    const auto* nt = AtRva<IMAGE_NT_HEADERS>(module, static_cast<DWORD>(dos->e_lfanew));
    return nt->OptionalHeader.DataDirectory[index];
}

// Redirects one imported function of `module` (by DLL and function name) for as long as
// the patch lives. Does nothing when the module does not import that function.
class ImportPatch {
  public:
    ImportPatch(HMODULE module, const char* dll, const char* function, void* replacement);
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;
    ~ImportPatch();

    bool applied() const { return slot_ != nullptr; }

  private:
    void Write(void* value);

    void** slot_ = nullptr;
    void* original_ = nullptr;
};

}  // namespace brevon::test

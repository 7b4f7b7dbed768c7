#pragma once
// State of the loaded module: its instance handle and file, and what keeps it loaded.

#include <windows.h>

#include <string>

namespace brevon::component {

// Called by the load entry point; nothing else happens there.
void SetModuleInstance(HINSTANCE instance) noexcept;
HINSTANCE ModuleInstance() noexcept;

// Full path of the module file. Throws brevon::Failure.
std::wstring ModulePath();
// The folder that holds the module file, without a trailing separator.
std::wstring ModuleFolder();

// Every live COM object of the module (add-in objects and class factories) counts.
void ObjectCreated() noexcept;
void ObjectDestroyed() noexcept;

// The first member of each COM object of the module: the module stays in use until the
// rest of the object has been destroyed.
class ModuleReference {
  public:
    ModuleReference() noexcept { ObjectCreated(); }
    ModuleReference(const ModuleReference&) = delete;
    ModuleReference& operator=(const ModuleReference&) = delete;
    ~ModuleReference() { ObjectDestroyed(); }
};
// IClassFactory::LockServer.
void LockModule(bool lock) noexcept;
// False while an object lives or a factory lock is held: DllCanUnloadNow's answer.
bool CanUnloadModule() noexcept;

}  // namespace brevon::component

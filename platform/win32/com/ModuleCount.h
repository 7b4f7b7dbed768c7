#pragma once
// Live COM objects and server locks of the module that links this library, for its unload
// query. Each module (the add-in, each stand-in, each program) has a count of its own.
#include <atomic>

namespace brevon::win32 {

class ModuleCount {
  public:
    static void ObjectCreated() noexcept { objects_.fetch_add(1); }
    static void ObjectDestroyed() noexcept { objects_.fetch_sub(1); }
    // IClassFactory::LockServer.
    static void Lock(bool lock) noexcept { lock ? locks_.fetch_add(1) : locks_.fetch_sub(1); }
    // DllCanUnloadNow's answer: nothing alive, no lock held.
    static bool CanUnload() noexcept { return objects_.load() == 0 && locks_.load() == 0; }
    static long Objects() noexcept { return objects_.load(); }

  private:
    static inline std::atomic<long> objects_{0};
    static inline std::atomic<long> locks_{0};
};

// The first member of each COM object: the module stays in use until the rest of the object
// has been destroyed, so its code is there while its destructor runs.
class ModuleReference {
  public:
    ModuleReference() noexcept { ModuleCount::ObjectCreated(); }
    ModuleReference(const ModuleReference&) = delete;
    ModuleReference& operator=(const ModuleReference&) = delete;
    ~ModuleReference() { ModuleCount::ObjectDestroyed(); }
};

}  // namespace brevon::win32

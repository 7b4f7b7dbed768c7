#pragma once
// Live objects and server locks of one module, for its unload query. Each stand-in DLL links
// its own copy.
#include <atomic>

namespace standin {

class ModuleLife {
  public:
    static void ObjectCreated() noexcept { objects_.fetch_add(1); }
    static void ObjectDestroyed() noexcept { objects_.fetch_sub(1); }
    static void Lock(bool lock) noexcept { lock ? locks_.fetch_add(1) : locks_.fetch_sub(1); }
    static bool CanUnload() noexcept { return objects_.load() == 0 && locks_.load() == 0; }

  private:
    static inline std::atomic<long> objects_{0};
    static inline std::atomic<long> locks_{0};
};

// Counts one live object from construction to destruction.
class LiveObject {
  public:
    LiveObject() noexcept { ModuleLife::ObjectCreated(); }
    LiveObject(const LiveObject&) = delete;
    LiveObject& operator=(const LiveObject&) = delete;
    ~LiveObject() { ModuleLife::ObjectDestroyed(); }
};

}  // namespace standin

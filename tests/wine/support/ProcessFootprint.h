#pragma once
// What this process holds now: private memory, kernel handles, GDI objects, windows, menus
// and threads, counted directly from the system, since the platform's own counters
// (GetProcessHandleCount, GetGuiResources, PROCESS_MEMORY_COUNTERS_EX::PrivateUsage) read 0
// under Wine. Windows, menus and threads are those of the whole process. Take one footprint
// before and one after, and subtract: what lies between is what the code in between added.
//
//   const ProcessFootprint before = ProcessFootprint::Now();
//   ...connect the add-in...
//   const ProcessFootprint added = ProcessFootprint::Now() - before;
#include <cstdint>
#include <string>

namespace brevon::footprint {

struct ProcessFootprint {
    // Committed private memory: every committed region of the address space whose type is
    // MEM_PRIVATE (a VirtualQuery walk). Images and mapped files are not counted.
    std::int64_t privateBytes = 0;
    // Kernel handles that the process holds (the system's handle table, filtered by process).
    std::int64_t kernelHandles = 0;
    // GDI objects the process owns: under Wine, the entries of the shared GDI handle table
    // that name this process; elsewhere GetGuiResources. -1 when neither can be read.
    std::int64_t gdiObjects = 0;
    // Windows of the process's threads: top-level ones with all their descendants, and
    // message-only ones.
    std::int64_t windows = 0;
    // Menus of the process, the system menus of its windows included: every user handle that
    // names a menu.
    std::int64_t menus = 0;
    // Threads of the process. Under Wine each one's stack is committed whole, so a thread
    // shows in the private bytes with its stack's full size.
    std::int64_t threads = 0;

    static ProcessFootprint Now();

    ProcessFootprint operator-(const ProcessFootprint& other) const;
    bool operator==(const ProcessFootprint&) const = default;
    // "private 12288 bytes, 3 handles, 0 GDI objects, 1 windows, 0 menus, 2 threads"
    std::string Describe() const;
};

}  // namespace brevon::footprint

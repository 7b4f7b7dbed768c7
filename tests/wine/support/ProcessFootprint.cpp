#include "tests/wine/support/ProcessFootprint.h"

#include <windows.h>

#include <tlhelp32.h>
#include <winternl.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace brevon::footprint {
namespace {

std::int64_t PrivateBytes() {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    std::int64_t total = 0;
    auto* at = static_cast<const std::uint8_t*>(system.lpMinimumApplicationAddress);
    const auto* end = static_cast<const std::uint8_t*>(system.lpMaximumApplicationAddress);
    MEMORY_BASIC_INFORMATION region{};
    while (at < end && VirtualQuery(at, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) {
            total += static_cast<std::int64_t>(region.RegionSize);
        }
        at = static_cast<const std::uint8_t*>(region.BaseAddress) + region.RegionSize;
    }
    return total;
}

// The system's handle table, as NtQuerySystemInformation hands it out.
constexpr ULONG kSystemHandleInformation = 16;
constexpr ULONG kSystemExtendedHandleInformation = 64;
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);

struct HandleEntry {  // SystemHandleInformation: the process id in 16 bits
    USHORT processId;
    USHORT creatorBackTraceIndex;
    UCHAR objectType;
    UCHAR attributes;
    USHORT value;
    PVOID object;
    ULONG access;
};
struct HandleTable {
    ULONG count;
    HandleEntry entries[1];
};
struct ExtendedHandleEntry {  // SystemExtendedHandleInformation: the whole process id
    PVOID object;
    ULONG_PTR processId;
    ULONG_PTR value;
    ULONG access;
    USHORT creatorBackTraceIndex;
    USHORT objectType;
    ULONG attributes;
    ULONG reserved;
};
struct ExtendedHandleTable {
    ULONG_PTR count;
    ULONG_PTR reserved;
    ExtendedHandleEntry entries[1];
};

using QuerySystemInformation = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);

QuerySystemInformation Query() {
    static const auto query = reinterpret_cast<QuerySystemInformation>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    return query;
}

// Pages of their own, given back whole, so that counting leaves the private bytes as they were.
class Pages {
  public:
    explicit Pages(std::size_t size)
        : size_(size), base_(VirtualAlloc(nullptr, size, MEM_COMMIT, PAGE_READWRITE)) {}
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;
    ~Pages() {
        if (base_) VirtualFree(base_, 0, MEM_RELEASE);
    }
    void* Base() const { return base_; }
    ULONG Size() const { return static_cast<ULONG>(size_); }

  private:
    std::size_t size_;
    void* base_;
};

// Calls `count` with the table of `informationClass`; -1 when it cannot be had.
template <typename Count>
std::int64_t WithSystemTable(ULONG informationClass, Count count) {
    const QuerySystemInformation query = Query();
    if (!query) return -1;
    for (std::size_t size = 1 << 16; size <= (std::size_t{1} << 28); size *= 4) {
        const Pages buffer(size);
        if (!buffer.Base()) return -1;
        ULONG needed = 0;
        const NTSTATUS status = query(informationClass, buffer.Base(), buffer.Size(), &needed);
        if (status == kInfoLengthMismatch) continue;
        if (status < 0) return -1;
        return count(buffer.Base());
    }
    return -1;
}

std::int64_t KernelHandles() {
    const DWORD process = GetCurrentProcessId();
    const std::int64_t extended =
        WithSystemTable(kSystemExtendedHandleInformation, [&](const void* base) {
            const auto& table = *static_cast<const ExtendedHandleTable*>(base);
            std::int64_t held = 0;
            for (ULONG_PTR i = 0; i < table.count; ++i) {
                if (table.entries[i].processId == process) ++held;
            }
            return held;
        });
    if (extended >= 0) return extended;
    return WithSystemTable(kSystemHandleInformation, [&](const void* base) {
        const auto& table = *static_cast<const HandleTable*>(base);
        std::int64_t held = 0;
        for (ULONG i = 0; i < table.count; ++i) {
            if (table.entries[i].processId == static_cast<USHORT>(process)) ++held;
        }
        return held;
    });
}

bool IsWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// Wine's shared GDI handle table (ntgdi.h): one entry per handle index, in the 64-bit layout
// in every process.
struct GdiEntry {
    std::uint64_t object;
    std::uint16_t owner;  // Owner.ProcessId, as Wine records it
    std::uint16_t lockAndCount;
    std::uint16_t unique;
    std::uint8_t type;  // 0: a free entry
    std::uint8_t flags;
    std::uint64_t userPointer;
};
static_assert(sizeof(GdiEntry) == 24);
constexpr std::size_t kGdiEntries = 0x10000;
constexpr std::size_t kPebGdiTable = sizeof(void*) == 4 ? 0x94 : 0xF8;

using QueryInformationProcess = NTSTATUS(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);

const GdiEntry* GdiTable() {
    const auto query = reinterpret_cast<QueryInformationProcess>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION basic{};
    if (!query || query(GetCurrentProcess(), 0 /* ProcessBasicInformation */, &basic, sizeof basic,
                        nullptr) < 0) {
        return nullptr;
    }
    const auto* peb = reinterpret_cast<const std::uint8_t*>(basic.PebBaseAddress);
    const GdiEntry* table = nullptr;
    std::memcpy(&table, peb + kPebGdiTable, sizeof table);
    return table;
}

std::int64_t GdiObjects() {
    if (!IsWine()) {
        return static_cast<std::int64_t>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
    }
    const GdiEntry* table = GdiTable();
    if (!table) return -1;
    // How the table names this process: as the entry of an object made for the purpose does.
    HBRUSH probe = CreateSolidBrush(RGB(1, 2, 3));
    if (!probe) return -1;
    const std::uint16_t owner = table[reinterpret_cast<UINT_PTR>(probe) & 0xFFFF].owner;
    DeleteObject(probe);
    std::int64_t owned = 0;
    for (std::size_t i = 0; i < kGdiEntries; ++i) {
        if (table[i].type != 0 && table[i].owner == owner) ++owned;
    }
    return owned;
}

struct WindowCount {
    DWORD process;
    std::int64_t windows = 0;
};

BOOL CALLBACK CountChild(HWND, LPARAM parameter) {
    ++reinterpret_cast<WindowCount*>(parameter)->windows;
    return TRUE;
}

// A window of this process and every window below it.
void CountTree(HWND window, WindowCount& count) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != count.process) return;
    ++count.windows;
    EnumChildWindows(window, CountChild, reinterpret_cast<LPARAM>(&count));
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM parameter) {
    CountTree(window, *reinterpret_cast<WindowCount*>(parameter));
    return TRUE;
}

std::int64_t Windows() {
    WindowCount count{GetCurrentProcessId()};
    EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&count));
    // Message-only windows are no top-level windows, and EnumWindows leaves them out.
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
         window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) {
        CountTree(window, count);
    }
    return count.windows;
}

// User handles (windows, menus, hooks...) are a 16-bit index into one table, from 0x0020 in
// steps of 2, with a generation in the upper half; a handle whose upper half is 0 stands for
// whatever object holds that index now, so every menu is found by trying each index once.
constexpr UINT_PTR kFirstUserHandle = 0x0020;
constexpr UINT_PTR kLastUserHandle = 0xFFEF;

std::int64_t Menus() {
    std::int64_t menus = 0;
    for (UINT_PTR handle = kFirstUserHandle; handle <= kLastUserHandle; handle += 2) {
        if (IsMenu(reinterpret_cast<HMENU>(handle))) ++menus;
    }
    return menus;
}

std::int64_t Threads() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    std::int64_t threads = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++threads;
    }
    CloseHandle(snapshot);
    return threads;
}

}  // namespace

ProcessFootprint ProcessFootprint::Now() {
    ProcessFootprint now;
    // Memory first: the other counts use pages of their own, but may still touch the heap.
    now.privateBytes = PrivateBytes();
    now.kernelHandles = KernelHandles();
    now.gdiObjects = GdiObjects();
    now.windows = Windows();
    now.menus = Menus();
    now.threads = Threads();
    return now;
}

ProcessFootprint ProcessFootprint::operator-(const ProcessFootprint& other) const {
    return {privateBytes - other.privateBytes,
            kernelHandles - other.kernelHandles,
            gdiObjects - other.gdiObjects,
            windows - other.windows,
            menus - other.menus,
            threads - other.threads};
}

std::string ProcessFootprint::Describe() const {
    char text[224];
    std::snprintf(text, sizeof text,
                  "private %lld bytes, %lld handles, %lld GDI objects, %lld windows, %lld menus, "
                  "%lld threads",
                  static_cast<long long>(privateBytes), static_cast<long long>(kernelHandles),
                  static_cast<long long>(gdiObjects), static_cast<long long>(windows),
                  static_cast<long long>(menus), static_cast<long long>(threads));
    return text;
}

}  // namespace brevon::footprint

// The footprint measure itself: it must move by exactly what the test holds on purpose, and
// come back when the test lets go.
#include "tests/wine/support/ProcessFootprint.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "tests/wine/support/ThreadStarts.h"

namespace brevon::footprint {
namespace {

constexpr std::int64_t kCommitted = 8 << 20;

constexpr SIZE_T kThreadStack = 64 << 10;

DWORD WINAPI WaitForRelease(void* release) {
    WaitForSingleObject(static_cast<HANDLE>(release), INFINITE);
    return 0;
}

struct Held {
    void* memory = nullptr;
    std::vector<HANDLE> events;   // the first one releases the thread
    std::vector<HANDLE> threads;  // its handle counts among the kernel handles
    std::vector<HGDIOBJ> gdiObjects;
    HWND topLevel = nullptr;  // with one child
    HWND messageOnly = nullptr;
    std::vector<HMENU> menus;  // one with a submenu
};

Held Hold() {
    Held held;
    held.memory = VirtualAlloc(nullptr, kCommitted, MEM_COMMIT, PAGE_READWRITE);
    for (int i = 0; i < 5; ++i) held.events.push_back(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    for (int i = 0; i < 1; ++i) {
        held.threads.push_back(CreateThread(nullptr, kThreadStack, WaitForRelease, held.events[0],
                                            STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    }
    held.gdiObjects = {
        CreateSolidBrush(RGB(10, 20, 30)), CreatePen(PS_SOLID, 1, RGB(0, 0, 0)),
        CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, L"Tahoma"),
        CreateBitmap(8, 8, 1, 1, nullptr)};
    held.topLevel = CreateWindowExW(0, L"STATIC", L"footprint", WS_OVERLAPPED, 0, 0, 10, 10,
                                    nullptr, nullptr, nullptr, nullptr);
    CreateWindowExW(0, L"STATIC", L"child", WS_CHILD, 0, 0, 5, 5, held.topLevel, nullptr, nullptr,
                    nullptr);
    held.messageOnly = CreateWindowExW(0, L"STATIC", L"message", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                       nullptr, nullptr, nullptr);
    held.menus = {CreateMenu(), CreatePopupMenu(), CreatePopupMenu()};
    AppendMenuW(held.menus[0], MF_POPUP, reinterpret_cast<UINT_PTR>(held.menus[1]), L"sub");
    return held;
}

void LetGo(Held& held) {
    DestroyMenu(held.menus[0]);  // and its submenu with it
    DestroyMenu(held.menus[2]);
    DestroyWindow(held.messageOnly);
    DestroyWindow(held.topLevel);
    for (HGDIOBJ object : held.gdiObjects) DeleteObject(object);
    SetEvent(held.events[0]);
    WaitForMultipleObjects(static_cast<DWORD>(held.threads.size()), held.threads.data(), TRUE,
                           INFINITE);
    for (HANDLE thread : held.threads) CloseHandle(thread);
    for (HANDLE event : held.events) CloseHandle(event);
    VirtualFree(held.memory, 0, MEM_RELEASE);
}

TEST(ProcessFootprint, MovesByWhatIsHeldAndComesBack) {
    // Whatever the first use of each call sets up, and keeps, is there before the count. A
    // thread's first window brings the thread's IME window, which lives as long as any
    // window of the thread does: one window stays throughout.
    const HWND resident = CreateWindowExW(0, L"STATIC", L"resident", WS_OVERLAPPED, 0, 0, 10, 10,
                                          nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(resident);
    Held first = Hold();
    LetGo(first);
    const ProcessFootprint before = ProcessFootprint::Now();
    ASSERT_GT(before.privateBytes, 0);
    ASSERT_GT(before.kernelHandles, 0);
    ASSERT_GE(before.gdiObjects, 0) << "no way to count GDI objects here";

    Held held = Hold();
    ASSERT_TRUE(held.memory && held.topLevel && held.messageOnly && held.threads[0] &&
                held.menus[0] && held.menus[1] && held.menus[2]);
    const ProcessFootprint added = ProcessFootprint::Now() - before;
    EXPECT_GE(added.privateBytes, kCommitted);
    // Under Wine a thread's stacks are committed whole: a few megabytes.
    EXPECT_LT(added.privateBytes, kCommitted + (4 << 20)) << "only the thread and the windows";
    EXPECT_EQ(added.kernelHandles, 6);
    EXPECT_EQ(added.gdiObjects, 4);
    EXPECT_EQ(added.windows, 3);
    EXPECT_EQ(added.menus, 3);
    EXPECT_EQ(added.threads, 1);

    LetGo(held);
    // A thread that has ended may take a moment to leave the process's list.
    ProcessFootprint left = ProcessFootprint::Now() - before;
    for (int i = 0; i < 100 && left.threads != 0; ++i) {
        Sleep(10);
        left = ProcessFootprint::Now() - before;
    }
    // Wine may keep an ended thread's stack until the next thread ends.
    EXPECT_LT(left.privateBytes, 4 << 20);
    EXPECT_EQ(left.kernelHandles, 0);
    EXPECT_EQ(left.gdiObjects, 0);
    EXPECT_EQ(left.windows, 0);
    EXPECT_EQ(left.menus, 0);
    EXPECT_EQ(left.threads, 0);
    DestroyWindow(resident);
}

}  // namespace
}  // namespace brevon::footprint

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return brevon::testing::OnceEveryThreadHasStarted(RUN_ALL_TESTS());
}

// The module's per-thread storage (the parts directory of each apartment) across loading and
// freeing the module: a host frees unused libraries while their threads live on.
#include <windows.h>

#include <objbase.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestProgram.h"
#include "host/PSAddInManager.h"
#include "identity/Identity.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/Unique.h"
#include "tests/wine/support/HexStatus.h"

namespace brevon::integration {
namespace {

constexpr wchar_t kModuleName[] = L"DI4300BrevonAddIn.dll";
constexpr wchar_t kAddInClass[] = L"" BREVON_CLASS_ID;
constexpr HRESULT kObjectNotSet = static_cast<HRESULT>(0x800A005B);

using GetClassObjectFunction = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
using CanUnloadNowFunction = HRESULT(STDAPICALLTYPE*)();
using testing::HexStatus;

template <typename Function>
Function Export(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Loads the module, makes an add-in object through its own class factory, runs the paths
// that reach this thread's parts directory (a disconnect) and an exception inside the module
// (a connect without a manager), releases everything and frees the module. Returns what went
// wrong, "" when nothing did; it runs on any thread, so it asserts nothing itself.
std::string UseModuleOnce() {
    std::string problems;
    const auto expect = [&](bool holds, const std::string& what) {
        if (!holds) problems += what + "; ";
    };
    const HRESULT initialized = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    expect(SUCCEEDED(initialized), "CoInitializeEx " + HexStatus(initialized));

    const HMODULE module = LoadLibraryW(AddInModuleFile().c_str());
    expect(module != nullptr, "LoadLibrary, error " + std::to_string(GetLastError()));
    if (module) {
        const auto getClassObject = Export<GetClassObjectFunction>(module, "DllGetClassObject");
        const auto canUnloadNow = Export<CanUnloadNowFunction>(module, "DllCanUnloadNow");
        expect(getClassObject && canUnloadNow, "the exports");
        CLSID addInClass{};
        CLSIDFromString(kAddInClass, &addInClass);
        // Every reference goes before the module is freed.
        win32::ComPtr<IPowerSolutionAddIn> addIn;
        {
            win32::ComPtr<IClassFactory> factory;
            if (getClassObject) {
                const HRESULT got =
                    getClassObject(addInClass, IID_IClassFactory, factory.PutVoid());
                expect(got == S_OK, "DllGetClassObject " + HexStatus(got));
            }
            if (factory) {
                const HRESULT created =
                    factory->CreateInstance(nullptr, IID_IPowerSolutionAddIn, addIn.PutVoid());
                expect(created == S_OK, "CreateInstance " + HexStatus(created));
            }
        }
        if (addIn) {
            const HRESULT disconnected = addIn->OnDisconnect(VARIANT_TRUE);
            expect(disconnected == S_OK, "OnDisconnect " + HexStatus(disconnected));
            VARIANT_BOOL answer = VARIANT_TRUE;
            const HRESULT connected = addIn->OnConnect(nullptr, VARIANT_TRUE, 1, &answer);
            expect(connected == kObjectNotSet, "OnConnect(nullptr) " + HexStatus(connected));
            expect(answer == VARIANT_FALSE, "OnConnect(nullptr) answered true");
            addIn.Reset();
        }
        if (canUnloadNow) expect(canUnloadNow() == S_OK, "DllCanUnloadNow once all is released");
        expect(FreeLibrary(module) != FALSE, "FreeLibrary");
        expect(GetModuleHandleW(kModuleName) == nullptr, "the module is still loaded");
    }
    if (SUCCEEDED(initialized)) CoUninitialize();
    return problems;
}

struct WorkerResult {
    std::string problems = "the thread did not run";
};

DWORD WINAPI UseModuleOnThisThread(void* parameter) {
    static_cast<WorkerResult*>(parameter)->problems = UseModuleOnce();
    return 0;
}

DWORD WINAPI DoNothing(void*) {
    return 0;
}

// Runs `function` on a new thread and waits until that thread has ended.
bool RunThread(LPTHREAD_START_ROUTINE function, void* parameter) {
    const win32::UniqueHandle thread(CreateThread(nullptr, 0, function, parameter, 0, nullptr));
    if (!thread) return false;
    const bool ended = WaitForSingleObject(thread.Get(), 10000) == WAIT_OBJECT_0;
    DWORD code = STILL_ACTIVE;
    GetExitCodeThread(thread.Get(), &code);
    return ended && code == 0;
}

TEST(ModuleThreads, ThreadThatFreedTheModuleEndsAndTheModuleLoadsAgain) {
    ASSERT_EQ(GetModuleHandleW(kModuleName), nullptr) << "nothing else may hold the module";
    auto worker = std::make_unique<WorkerResult>();
    const bool ended = RunThread(UseModuleOnThisThread, worker.get());
    if (!ended) {
        (void)worker.release();  // the thread may still write to it
        FAIL() << "the worker thread did not end";
    }
    EXPECT_EQ(worker->problems, "");

    // The process goes on: threads start and end, and the module serves this thread too.
    EXPECT_TRUE(RunThread(DoNothing, nullptr));
    EXPECT_EQ(UseModuleOnce(), "");
    EXPECT_TRUE(RunThread(DoNothing, nullptr));
}

}  // namespace
}  // namespace brevon::integration

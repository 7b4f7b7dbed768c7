// A day at the station in one process: the real add-in in the stand-in host, the stand-in
// watcher and the arm simulator; part change after part change, then connect after
// disconnect. The next change is written only once the last one was handled (the add-in has
// deleted the file), so none may be lost. Prints what the process holds at the start, at
// every tenth and at the end.
//
//   brevon_soak <changes> <connects> [--strict]
//
// --strict: exit 1 when a change was lost or when, after warm-up, the kernel handles, windows
// or references on the host's objects differ from what they were right after warm-up (memory
// is printed, never judged).
#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <exception>
#include <string>

#include "core/Failure.h"
#include "host/PSAddInManager.h"
#include "identity/Identity.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/Dispatch.h"
#include "standin/host/StandInControl.h"
#include "tests/wine/support/BoxAnswerer.h"
#include "tests/wine/support/ProcessFootprint.h"
#include "tests/wine/support/UnmanagedWindows.h"
#include "tools/armsim/PartChangeWriter.h"

namespace {

using brevon::Check;
using brevon::footprint::ProcessFootprint;
using brevon::win32::Bstr;
using brevon::win32::ComPtr;

constexpr wchar_t kArmKey[] = L"Software\\Tarvik\\Orvanis\\2.2\\General";
constexpr wchar_t kSettingKey[] =
    L"Software\\VB and VBA Program Settings\\DI4300BrevonAddIn\\General";
constexpr wchar_t kArmFolder[] = L"C:\\Soak\\Orvanis";
constexpr wchar_t kParts[] = L"C:\\Soak\\Parts";
constexpr wchar_t kPartChangeFile[] = L"C:\\Soak\\Orvanis\\Armdata\\Brevon.txt";
constexpr DWORD kChangeLimit = 10000;  // ms a change may take before it counts as lost
constexpr DWORD kQuiet = 5;            // ms without a message: settled

void SetText(HKEY root, const wchar_t* key, const wchar_t* name, const std::wstring& value) {
    Check(HRESULT_FROM_WIN32(
        RegSetKeyValueW(root, key, name, REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)))));
}

void MakeStation() {
    SetText(HKEY_LOCAL_MACHINE, kArmKey, L"Directory", kArmFolder);
    SetText(HKEY_CURRENT_USER, kSettingKey, L"PartDirectory", kParts);
    for (const wchar_t* folder : {L"C:\\Soak", kArmFolder, L"C:\\Soak\\Orvanis\\Armdata", kParts,
                                  L"C:\\Soak\\Parts\\P100", L"C:\\Soak\\Parts\\P200"})
        CreateDirectoryW(folder, nullptr);
    for (const wchar_t* document :
         {L"C:\\Soak\\Parts\\P100\\P100.pwi", L"C:\\Soak\\Parts\\P200\\P200.pwi"}) {
        const HANDLE file = CreateFileW(document, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) brevon::Fail(HRESULT_FROM_WIN32(GetLastError()));
        CloseHandle(file);
    }
}

// Handles this thread's messages until `done` holds or `limit` ms have passed.
template <typename Done>
bool PumpUntil(Done done, DWORD limit) {
    const ULONGLONG end = GetTickCount64() + limit;
    for (;;) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done()) return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return false;
        MsgWaitForMultipleObjectsEx(0, nullptr,
                                    static_cast<DWORD>(std::min<ULONGLONG>(end - now, 50)),
                                    QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

void Settle() {
    for (int i = 0; i < 1000; ++i) {
        if (MsgWaitForMultipleObjectsEx(0, nullptr, kQuiet, QS_ALLINPUT, MWMO_INPUTAVAILABLE) ==
            WAIT_TIMEOUT)
            return;
        PumpUntil([] { return true; }, 0);
    }
}

bool PartChangeFileThere() {
    return GetFileAttributesW(kPartChangeFile) != INVALID_FILE_ATTRIBUTES;
}

// What the add-in holds on the host's objects, as one number per kind.
struct References {
    long application = 0, documents = 0, document = 0, watchers = 0, sinks = 0;
    bool operator==(const References&) const = default;
};

class Station {
  public:
    Station() {
        Check(CoCreateInstance(CLSID_StandInAddInManager, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IAddInManager, manager_.PutVoid()));
        Check(manager_.QueryInterface(IID_IStandInHost, host_));
        CLSID addInClass{};
        Check(CLSIDFromProgID(L"" BREVON_PROG_ID, &addInClass));
        Check(CoCreateInstance(addInClass, nullptr, CLSCTX_INPROC_SERVER, IID_IPowerSolutionAddIn,
                               addIn_.PutVoid()));
    }
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    HRESULT Connect() {
        VARIANT_BOOL answer = VARIANT_FALSE;
        const HRESULT status = addIn_->OnConnect(manager_.Get(), VARIANT_TRUE, 7, &answer);
        Settle();
        return status;
    }
    HRESULT Disconnect() {
        const HRESULT status = addIn_->OnDisconnect(VARIANT_TRUE);
        Settle();
        return status;
    }
    void ClearLog() { host_->ClearLog(); }
    long LastEventStatus() {
        LONG status = 0;
        host_->get_LastEventStatus(&status);
        return status;
    }
    References Held() {
        References held;
        held.application = Count(StandInObjectApplication);
        held.documents = Count(StandInObjectDocuments);
        held.document = Count(StandInObjectDocument);
        held.watchers = Count(StandInObjectFileWatcher);
        held.sinks = Count(StandInObjectWatcherSink);
        return held;
    }

  private:
    long Count(StandInObject which) {
        LONG count = -1;
        host_->get_OutstandingReferences(which, &count);
        return count;
    }

    ComPtr<IAddInManager> manager_;
    ComPtr<IStandInHost> host_;
    ComPtr<IPowerSolutionAddIn> addIn_;
};

// One change of the mix a day brings; true once the add-in has handled it.
bool OnePartChange(Station& station, brevon::testing::BoxAnswerer& boxes, long index) {
    using brevon::armsim::WriteMethod;
    const std::wstring file = kPartChangeFile;
    switch (index % 6) {
        case 0:  // opens P100 (after the warning when P200 is active)
        case 1:  // P100 again: already active, nothing happens
            brevon::armsim::WritePartChange(file, brevon::armsim::PartChangeLine(L"P100"),
                                            WriteMethod::Plain);
            break;
        case 2:  // P200, renamed into place: the warning, then it opens
            brevon::armsim::WritePartChange(file, brevon::armsim::PartChangeLine(L"P200"),
                                            WriteMethod::Rename);
            break;
        case 3:  // the arm moves
            brevon::armsim::WritePartChange(file, brevon::armsim::PartChangeLine(L"MOVE"),
                                            WriteMethod::Plain);
            break;
        case 4:  // a part without its document: the warning, then its box
            brevon::armsim::WritePartChange(file, brevon::armsim::PartChangeLine(L"P300"),
                                            WriteMethod::Plain);
            break;
        default: {  // the line in two goes: the add-in fails the first event and waits
            brevon::armsim::WriteIncompleteLine(file, L"P100");
            PumpUntil([&] { return station.LastEventStatus() == E_INVALIDARG; }, kChangeLimit);
            brevon::armsim::CompleteLine(file);
            break;
        }
    }
    const bool handled = PumpUntil([] { return !PartChangeFileThere(); }, kChangeLimit);
    Settle();
    // What the test harness keeps of each change goes, so that only the add-in's own memory
    // counts.
    station.ClearLog();
    boxes.Forget();
    return handled;
}

void Report(const char* phase, long done, long total, long lost, Station& station) {
    const ProcessFootprint now = ProcessFootprint::Now();
    const References held = station.Held();
    std::printf(
        "soak: %-10s %7ld of %7ld, lost %ld | handles %lld, private %lld bytes, GDI %lld, "
        "windows %lld | held: application %ld, documents %ld, document %ld, watchers %ld, "
        "sinks %ld\n",
        phase, done, total, lost, static_cast<long long>(now.kernelHandles),
        static_cast<long long>(now.privateBytes), static_cast<long long>(now.gdiObjects),
        static_cast<long long>(now.windows), held.application, held.documents, held.document,
        held.watchers, held.sinks);
    std::fflush(stdout);
}

// What must stay flat after warm-up.
struct Flat {
    ProcessFootprint footprint;
    References held;
    static Flat Now(Station& station) { return {ProcessFootprint::Now(), station.Held()}; }
    bool Same(const Flat& other) const {
        return footprint.kernelHandles == other.footprint.kernelHandles &&
               footprint.windows == other.footprint.windows &&
               footprint.gdiObjects == other.footprint.gdiObjects && held == other.held;
    }
};

int Soak(long changes, long connects, bool strict) {
    MakeStation();
    brevon::testing::BoxAnswerer boxes;
    Station station;
    Check(station.Connect());
    bool steady = true;

    long lost = 0;
    const long warmUp = std::min<long>(60, changes);
    Flat afterWarmUp = Flat::Now(station);
    Report("changes", 0, changes, lost, station);
    for (long index = 0; index < changes; ++index) {
        if (!OnePartChange(station, boxes, index)) ++lost;
        if (index + 1 == warmUp) afterWarmUp = Flat::Now(station);
        if (changes >= 10 && (index + 1) % (changes / 10) == 0)
            Report("changes", index + 1, changes, lost, station);
    }
    if (!afterWarmUp.Same(Flat::Now(station))) {
        std::printf("soak: after %ld changes the process holds other than after warm-up\n",
                    changes);
        steady = false;
    }

    // Connect after disconnect, with a part change in between now and then.
    Check(station.Disconnect());
    Check(station.Connect());
    const Flat afterFirstCycle = Flat::Now(station);
    Report("connects", 0, connects, lost, station);
    for (long cycle = 0; cycle < connects; ++cycle) {
        Check(station.Disconnect());
        Check(station.Connect());
        if (cycle % 50 == 0 && !OnePartChange(station, boxes, 0)) ++lost;
        if (connects >= 10 && (cycle + 1) % (connects / 10) == 0)
            Report("connects", cycle + 1, connects, lost, station);
    }
    if (!afterFirstCycle.Same(Flat::Now(station))) {
        std::printf("soak: after %ld connects the process holds other than after the first\n",
                    connects);
        steady = false;
    }
    Check(station.Disconnect());
    Report("end", changes, changes, lost, station);
    std::printf("soak: %ld changes written, %ld handled, %ld lost; %s\n", changes, changes - lost,
                lost,
                steady ? "handles, windows, GDI objects and references flat after warm-up"
                       : "NOT flat after warm-up");
    if (!strict) return 0;
    return lost == 0 && steady ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    brevon::testing::UseUnmanagedWindows();
    if (argc < 3) {
        std::fprintf(stderr, "usage: brevon_soak <changes> <connects> [--strict]\n");
        return 2;
    }
    const long changes = std::wcstol(argv[1], nullptr, 10);
    const long connects = std::wcstol(argv[2], nullptr, 10);
    const bool strict = argc > 3 && std::wstring(argv[3]) == L"--strict";
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    int status = 2;
    try {
        status = Soak(changes, connects, strict);
    } catch (const std::exception& failure) {
        std::printf("soak: stopped: %s\n", failure.what());
    }
    CoUninitialize();
    return status;
}

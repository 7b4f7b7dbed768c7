#include "tools/bench/AddInRows.h"

#include <windows.h>

#include <objbase.h>
#include <ocidl.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Failure.h"
#include "host/PSAddInManager.h"
#include "identity/Identity.h"
#include "platform/win32/ScriptingInterfaces.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/Dispatch.h"
#include "platform/win32/com/EventSink.h"
#include "platform/win32/com/Implements.h"
#include "standin/host/StandInControl.h"
#include "standin/toolbox/PWIToolBox.h"
#include "tests/wine/support/ProcessFootprint.h"
#include "tools/armsim/PartChangeWriter.h"
#include "tools/bench/BenchFolder.h"
#include "tools/bench/Deviation.h"
#include "tools/bench/EmptyServer.h"
#include "tools/bench/StartUpRows.h"

namespace brevon::bench {
namespace {

using footprint::ProcessFootprint;
using win32::Bstr;
using win32::ComPtr;

constexpr wchar_t kArmKey[] = L"Software\\Tarvik\\Orvanis\\2.2\\General";
constexpr wchar_t kSettingKey[] =
    L"Software\\VB and VBA Program Settings\\DI4300BrevonAddIn\\General";
constexpr wchar_t kAddInModule[] = L"DI4300BrevonAddIn.dll";
constexpr wchar_t kWatcherWindowClass[] = L"StandInFileWatcherWindow";
constexpr std::string_view kPartChange = "PART:P100\r\n";
constexpr wchar_t kOpenCall[] = L"Open(";
constexpr wchar_t kRemovedEvent[] = L"OnFileChanged(2)";  // FILE_ACTION_REMOVED
constexpr DWORD kChangeLimit = 5000;                      // ms a change may take to open
constexpr DWORD kQuiet = 10;                              // ms without a message: settled
constexpr int kWarmUp = 10;

void SetText(HKEY root, const wchar_t* key, const wchar_t* name, const std::wstring& value) {
    Check(HRESULT_FROM_WIN32(
        RegSetKeyValueW(root, key, name, REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)))));
}

std::wstring ReadText(HKEY root, const wchar_t* key, const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    DWORD size = sizeof value;
    Check(HRESULT_FROM_WIN32(RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, value, &size)));
    return value;
}

// The folder and the registry as the arm software and the user leave them: the arm's entry
// names the folder, the setting names its parts directory, which holds P100\P100.pwi.
class BenchMachine {
  public:
    BenchMachine() {
        SetText(HKEY_LOCAL_MACHINE, kArmKey, L"Directory", folder_.ArmFolder());
        SetText(HKEY_CURRENT_USER, kSettingKey, L"PartDirectory", folder_.PartsDirectory());
        const std::wstring module = ModuleFolder() + kEmptyServerModule;
        const std::wstring key =
            L"Software\\Classes\\CLSID\\" + EmptyServerClassText() + L"\\InprocServer32";
        SetText(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, module);
        SetText(HKEY_LOCAL_MACHINE, key.c_str(), L"ThreadingModel", L"Apartment");
    }
    BenchMachine(const BenchMachine&) = delete;
    BenchMachine& operator=(const BenchMachine&) = delete;
    ~BenchMachine() {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Tarvik");
        RegDeleteTreeW(HKEY_CURRENT_USER,
                       L"Software\\VB and VBA Program Settings\\DI4300BrevonAddIn");
        RegDeleteTreeW(HKEY_LOCAL_MACHINE,
                       (L"Software\\Classes\\CLSID\\" + EmptyServerClassText()).c_str());
    }

    const BenchFolder& Folder() const { return folder_; }

  private:
    static std::wstring ModuleFolder() {
        wchar_t path[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring folder(path, length);
        return folder.substr(0, folder.find_last_of(L'\\') + 1);
    }
    static std::wstring EmptyServerClassText() {
        wchar_t text[40] = {};
        StringFromGUID2(kEmptyServerClass, text, 40);
        return text;
    }

    BenchFolder folder_;
};

// What the stand-in host reports as it happens: when Open was called, and whether the event
// for the handler's own deletion has come.
class BenchObserver final : public win32::Implements<BenchObserver, IStandInObserver> {
  public:
    HRESULT STDMETHODCALLTYPE OnCall(BSTR line) noexcept override {
        if (line && std::wstring_view(line).starts_with(kOpenCall)) {
            openedAt = Now();
            ++opens;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnEvent(BSTR line) noexcept override {
        if (line && std::wstring_view(line).starts_with(kRemovedEvent)) removed = true;
        return S_OK;
    }
    void Reset() {
        openedAt = 0;
        opens = 0;
        removed = false;
    }

    std::int64_t openedAt = 0;
    int opens = 0;
    bool removed = false;
};

// A sink that takes the watcher's events and does nothing with them.
class IdleSink final : public win32::EventSink<IdleSink> {
  public:
    IdleSink() noexcept : EventSink(DIID__IFileWatcherEvents) {}
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) noexcept override {
        return S_OK;
    }
};

// Handles this thread's messages until `done` holds (true) or `limit` ms have passed. The
// moment the watcher's first change message is taken from the queue goes into `event`.
template <typename Done>
bool Pump(Done done, DWORD limit, std::int64_t* event = nullptr) {
    static std::set<HWND> watcherWindows;
    const ULONGLONG end = GetTickCount64() + limit;
    for (;;) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (event && *event == 0 && message.hwnd) {
                if (!watcherWindows.contains(message.hwnd)) {
                    wchar_t name[64] = {};
                    GetClassNameW(message.hwnd, name, 64);
                    if (std::wstring_view(name) == kWatcherWindowClass) {
                        watcherWindows.insert(message.hwnd);
                    }
                }
                if (watcherWindows.contains(message.hwnd)) *event = Now();
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
            if (done()) return true;
        }
        if (done()) return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return false;
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - now), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    }
}

// Handles messages until none has come for a moment.
void Settle() {
    for (int i = 0; i < 1000; ++i) {
        if (MsgWaitForMultipleObjectsEx(0, nullptr, kQuiet, QS_ALLINPUT, MWMO_INPUTAVAILABLE) ==
            WAIT_TIMEOUT) {
            return;
        }
        Pump([] { return false; }, 0);
    }
}

CLSID AddInClass() {
    CLSID addInClass{};
    Check(CLSIDFromProgID(L"" BREVON_PROG_ID, &addInClass));
    return addInClass;
}

ComPtr<IPowerSolutionAddIn> NewAddIn(const CLSID& addInClass) {
    ComPtr<IPowerSolutionAddIn> addIn;
    Check(CoCreateInstance(addInClass, nullptr, CLSCTX_INPROC_SERVER, IID_IPowerSolutionAddIn,
                           addIn.PutVoid()));
    return addIn;
}

// Lets COM unload every module that has nothing alive, as a host does now and then.
void FreeUnusedModules() {
    CoFreeUnusedLibrariesEx(0, 0);
}

// The stand-in host: its add-in manager, its control interface and the bench's observer.
class StandInWorld {
  public:
    StandInWorld() : observer_(win32::Make<BenchObserver>()) {
        Check(CoCreateInstance(CLSID_StandInAddInManager, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IAddInManager, manager_.PutVoid()));
        Check(manager_.QueryInterface(IID_IStandInHost, host_));
        Check(host_->SetObserver(observer_.Get()));
    }
    StandInWorld(const StandInWorld&) = delete;
    StandInWorld& operator=(const StandInWorld&) = delete;
    ~StandInWorld() { host_->SetObserver(nullptr); }

    IAddInManager& Manager() { return *manager_; }
    IStandInHost& Host() { return *host_; }
    BenchObserver& Observer() { return *observer_; }

    void NoActiveDocument() {
        const Bstr none(std::wstring{});
        Check(host_->SetActiveDocument(none.Get()));
    }

  private:
    ComPtr<IAddInManager> manager_;
    ComPtr<IStandInHost> host_;
    ComPtr<BenchObserver> observer_;
};

void Connect(IPowerSolutionAddIn& addIn, StandInWorld& world) {
    VARIANT_BOOL answer = VARIANT_FALSE;
    Check(addIn.OnConnect(&world.Manager(), VARIANT_TRUE, 7, &answer));
    Expect(answer == VARIANT_TRUE, "OnConnect did not answer True");
}

// One part change after another, from the write to the host's Open; no document is left
// active, so that the add-in shows no warning.
void PartChanges(Table& table, StandInWorld& world, const BenchMachine& machine,
                 const CLSID& addInClass, const std::string& object, int changes) {
    const ComPtr<IPowerSolutionAddIn> addIn = NewAddIn(addInClass);
    Connect(*addIn, world);
    Settle();
    const std::wstring& file = machine.Folder().PartChangeFile();
    Samples writeToOpen, writeToEvent, eventToOpen;
    for (int i = 0; i < kWarmUp + changes; ++i) {
        world.NoActiveDocument();
        world.Observer().Reset();
        std::int64_t event = 0;
        const std::int64_t written = Now();
        armsim::WritePartChange(file, kPartChange, armsim::WriteMethod::Plain);
        BenchObserver& seen = world.Observer();
        const bool handled =
            Pump([&] { return seen.opens > 0 && seen.removed; }, kChangeLimit, &event);
        Expect(handled && seen.opens == 1, "a part change did not open its document once");
        Expect(event != 0 && event <= seen.openedAt, "no watcher message came before the Open");
        Settle();
        if (i < kWarmUp) continue;
        writeToOpen.AddTicks(seen.openedAt - written);
        writeToEvent.AddTicks(event - written);
        eventToOpen.AddTicks(seen.openedAt - event);
    }
    Check(addIn->OnDisconnect(VARIANT_TRUE));
    table.Add(
        "write to Open, " + std::to_string(changes) + " part changes, real DLL (" + object + ")",
        "us", std::move(writeToOpen), "the watcher's own delay, write to event",
        std::move(writeToEvent));
    table.Add("  the add-in's share: event to Open (" + object + ")", "us", std::move(eventToOpen));
}

// The calls that OnConnect makes, made directly: the manager's three, the watcher created,
// advised and started, the arm software's entry and the setting read, a file-system object
// asked for the parts folder and the part-change file (or, where the add-in gets our own
// object, the calls that it makes for them). Undone untimed.
void BareConnect(StandInWorld& world, const BenchMachine& machine, bool scripting,
                 Samples* samples) {
    const ComPtr<IdleSink> sink = win32::Make<IdleSink>();
    const std::int64_t start = Now();
    IAddInManager& manager = world.Manager();
    VARIANT bitmap = win32::I2Argument(BREVON_LAUNCHER_BITMAP_ID);
    Check(manager.SetLauncherBitmap(0x10000000, sink.Get(), bitmap, 7));
    ComPtr<IDispatch> application;
    Check(manager.GetApplication(application.Put()));
    ComPtr<IHostApplication> hostApplication;
    Check(application.QueryInterface(IID_IHostApplication, hostApplication));
    const Bstr text(std::wstring(L"Brevon\r\nLaunches Brevon Add-In"));
    const Bstr caption(std::wstring(L"Brevon"));
    LONG launcher = 0;
    Check(manager.AddLauncher(text.Get(), caption.Get(), 0, 7, &launcher));
    // The add-in's file-system object, or the calls our own object makes in its place.
    ComPtr<IUnknown> object;
    ComPtr<win32::ScriptingFileSystem3> fileSystem;
    if (scripting) {
        Check(CoCreateInstance(win32::kFileSystemObjectClsid, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IUnknown, object.PutVoid()));
        Check(object.QueryInterface(win32::kFileSystem3Iid, fileSystem));
    }
    const std::wstring armFolder = ReadText(HKEY_LOCAL_MACHINE, kArmKey, L"Directory");
    ComPtr<IFileWatcher> watcher;
    Check(CoCreateInstance(CLSID_FileWatcher, nullptr, CLSCTX_INPROC_SERVER, IID_IFileWatcher,
                           watcher.PutVoid()));
    ComPtr<IConnectionPointContainer> container;
    Check(watcher.QueryInterface(IID_IConnectionPointContainer, container));
    ComPtr<IConnectionPoint> point;
    Check(container->FindConnectionPoint(DIID__IFileWatcherEvents, point.Put()));
    DWORD cookie = 0;
    Check(point->Advise(sink.Get(), &cookie));
    const Bstr watched(armFolder + L"\\Armdata\\Brevon.txt");
    SHORT started = 0;
    Check(watcher->Watch(watched.Get(), 0, &started));
    const Bstr parts(ReadText(HKEY_CURRENT_USER, kSettingKey, L"PartDirectory"));
    VARIANT_BOOL partsThere = VARIANT_FALSE, stale = VARIANT_TRUE;
    if (scripting) {
        Check(fileSystem->FolderExists(parts.Get(), &partsThere));
        Check(fileSystem->FileExists(watched.Get(), &stale));
        fileSystem.Reset();
        object.Reset();
    } else {
        const DWORD folder = GetFileAttributesW(parts.Get());
        partsThere = folder != INVALID_FILE_ATTRIBUTES && (folder & FILE_ATTRIBUTE_DIRECTORY);
        stale = GetFileAttributesW(watched.Get()) != INVALID_FILE_ATTRIBUTES;
    }
    const std::int64_t end = Now();

    Expect(partsThere && !stale && armFolder == machine.Folder().ArmFolder(),
           "the bare connect did not see the machine as OnConnect does");
    point->Unadvise(cookie);
    if (samples) samples->AddTicks(end - start);
}

void Connects(Table& table, StandInWorld& world, const BenchMachine& machine,
              const CLSID& addInClass, const std::string& object, int connects) {
    const bool scripting = object == kScriptingObject;
    Samples connect, bare;
    for (int i = 0; i < kWarmUp + connects; ++i) {
        const bool measured = i >= kWarmUp;
        {
            const ComPtr<IPowerSolutionAddIn> addIn = NewAddIn(addInClass);
            Check(world.Host().ClearLog());
            VARIANT_BOOL answer = VARIANT_FALSE;
            const std::int64_t start = Now();
            const HRESULT connected = addIn->OnConnect(&world.Manager(), VARIANT_TRUE, 7, &answer);
            const std::int64_t end = Now();
            Expect(connected == S_OK && answer == VARIANT_TRUE, "OnConnect failed");
            Expect(standin::ReadLog(world.Host()).size() == 5, "OnConnect made other calls");
            Check(addIn->OnDisconnect(VARIANT_TRUE));
            if (measured) connect.AddTicks(end - start);
        }
        Settle();
        BareConnect(world, machine, scripting, measured ? &bare : nullptr);
        Settle();
    }
    table.Add("OnConnect without the dialog, real DLL (" + object + ")", "us", std::move(connect),
              "its calls on the host, the watcher, the registry and the file system, bare",
              std::move(bare));
}

bool Loaded(const wchar_t* module) {
    return GetModuleHandleW(module) != nullptr;
}

// From the first CoCreateInstance, which loads the module, to the object in hand.
void LoadAndCreate(const CLSID& server, REFIID iid, const wchar_t* module, Samples* samples) {
    FreeUnusedModules();
    Expect(!Loaded(module), "a module to be loaded was still loaded");
    ComPtr<IUnknown> object;
    const std::int64_t start = Now();
    Check(CoCreateInstance(server, nullptr, CLSCTX_INPROC_SERVER, iid, object.PutVoid()));
    const std::int64_t end = Now();
    object.Reset();
    FreeUnusedModules();
    if (samples) samples->AddTicks(end - start);
}

void Loads(Table& table, const CLSID& addInClass, int loads) {
    Samples addIn, empty;
    for (int i = 0; i < kWarmUp + loads; ++i) {
        const bool measured = i >= kWarmUp;
        LoadAndCreate(addInClass, IID_IPowerSolutionAddIn, kAddInModule,
                      measured ? &addIn : nullptr);
        LoadAndCreate(kEmptyServerClass, IID_IUnknown, kEmptyServerModule,
                      measured ? &empty : nullptr);
    }
    table.Add("loading DI4300BrevonAddIn.dll and creating cBrevon", "us", std::move(addIn),
              "loading and creating an empty in-process server of ours", std::move(empty));
}

struct FootprintSeries {
    Samples bytes, handles, gdi, windows, threads;
    void Add(const ProcessFootprint& footprint) {
        bytes.Add(static_cast<double>(footprint.privateBytes));
        handles.Add(static_cast<double>(footprint.kernelHandles));
        gdi.Add(static_cast<double>(footprint.gdiObjects));
        windows.Add(static_cast<double>(footprint.windows));
        threads.Add(static_cast<double>(footprint.threads));
    }
};

// What connecting adds to the process, from before the module is loaded to after OnConnect;
// and what is left once the add-in is disconnected, released and its module unloaded, beside
// what loading, creating and unloading an empty server of ours leaves.
void Footprints(Table& table, StandInWorld& world, const CLSID& addInClass, int cycles) {
    // The host's toolbox stays loaded, as in the host: a watcher of its own keeps it.
    ComPtr<IUnknown> toolbox;
    Check(CoCreateInstance(CLSID_FileWatcher, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                           toolbox.PutVoid()));
    FootprintSeries connected, left, empty;
    for (int i = 0; i < cycles; ++i) {
        FreeUnusedModules();
        Settle();
        Expect(!Loaded(kAddInModule), "the add-in's module was still loaded");
        ProcessFootprint before = ProcessFootprint::Now();
        {
            const ComPtr<IPowerSolutionAddIn> addIn = NewAddIn(addInClass);
            Connect(*addIn, world);
            Settle();
            connected.Add(ProcessFootprint::Now() - before);
            Check(addIn->OnDisconnect(VARIANT_TRUE));
        }
        FreeUnusedModules();
        Settle();
        left.Add(ProcessFootprint::Now() - before);

        before = ProcessFootprint::Now();
        LoadAndCreate(kEmptyServerClass, IID_IUnknown, kEmptyServerModule, nullptr);
        Settle();
        empty.Add(ProcessFootprint::Now() - before);
    }
    const std::string over = " (" + std::to_string(cycles) + " cycles)";
    table.Add("added by connecting: private bytes" + over, "bytes", std::move(connected.bytes));
    table.Add("added by connecting: kernel handles", "handles", std::move(connected.handles));
    table.Add("added by connecting: GDI objects", "objects", std::move(connected.gdi));
    table.Add("added by connecting: windows", "windows", std::move(connected.windows));
    table.Add("added by connecting: threads", "threads", std::move(connected.threads));
    const std::string emptyCycle = "the same after an empty server of ours, loaded and unloaded";
    table.Add("left after disconnect and unload: private bytes", "bytes", std::move(left.bytes),
              emptyCycle, std::move(empty.bytes));
    table.Add("left after disconnect and unload: kernel handles", "handles",
              std::move(left.handles), emptyCycle, std::move(empty.handles));
    table.Add("left after disconnect and unload: GDI objects", "objects", std::move(left.gdi));
    table.Add("left after disconnect and unload: windows", "windows", std::move(left.windows));
    table.Add("left after disconnect and unload: threads", "threads", std::move(left.threads));
}

}  // namespace

void AddAddInRows(Table& table, const AddInRuns& runs, const std::string& object, bool all) {
    const BenchMachine machine;
    const CLSID addInClass = AddInClass();
    // Before anything else has loaded the module.
    if (all) {
        Loads(table, addInClass, runs.loads);
        AddStartUpRows(table, addInClass, IID_IPowerSolutionAddIn, runs.loads);
    }
    StandInWorld world;
    PartChanges(table, world, machine, addInClass, object, runs.changes);
    Connects(table, world, machine, addInClass, object, runs.connects);
    if (all) Footprints(table, world, addInClass, runs.cycles);
}

}  // namespace brevon::bench

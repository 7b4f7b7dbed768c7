#include "tools/bench/HandlerRows.h"

#include <windows.h>

#include <objbase.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "addin/cBrevon.h"
#include "core/Failure.h"
#include "core/Held.h"
#include "platform/win32/ScriptingFileSystem.h"
#include "platform/win32/ScriptingInterfaces.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/Dispatch.h"
#include "tools/bench/BenchFolder.h"
#include "tools/bench/Deviation.h"
#include "tools/bench/InProcessPorts.h"

namespace brevon::bench {
namespace {

using win32::Bstr;
using win32::ComPtr;

constexpr std::string_view kPartChange = "12345P100\r\n";
constexpr wchar_t kPartChangeText[] = L"12345P100\r\n";
constexpr int kWarmUpRuns = 20;

class ScriptingObjects final : public FileSystemFactory {
  public:
    std::shared_ptr<FileSystem> Create() override { return win32::CreateScriptingFileSystem(); }
};

class OwnObjects final : public FileSystemFactory {
  public:
    std::shared_ptr<FileSystem> Create() override {
        return std::make_shared<win32::Win32FileSystem>();
    }
};

// What a handler run asks of the file system, made directly: true when each call saw the
// files as the run would. Each keeps its object until the next run, as the handler does.
using BareRun = std::function<bool(const BenchFolder&)>;

ComPtr<win32::ScriptingFileSystem3> NewScriptingObject() {
    ComPtr<IUnknown> object;
    Check(CoCreateInstance(win32::kFileSystemObjectClsid, nullptr, CLSCTX_INPROC_SERVER,
                           IID_IUnknown, object.PutVoid()));
    ComPtr<win32::ScriptingFileSystem3> fileSystem;
    Check(object.QueryInterface(win32::kFileSystem3Iid, fileSystem));
    return fileSystem;
}

BareRun ScriptingByVtable() {
    auto held = std::make_shared<ComPtr<win32::ScriptingFileSystem3>>();
    return [held](const BenchFolder& folder) {
        *held = NewScriptingObject();
        win32::ScriptingFileSystem3& fileSystem = Require(*held);
        const Bstr file(folder.PartChangeFile());
        const Bstr document(folder.PartDocument());
        VARIANT_BOOL present = VARIANT_FALSE, documentPresent = VARIANT_FALSE;
        Check(fileSystem.FileExists(file.Get(), &present));
        Bstr content;
        {
            ComPtr<win32::ScriptingTextStream> stream;
            Check(fileSystem.OpenTextFile(file.Get(), win32::kForReading, VARIANT_FALSE,
                                          win32::kTristateFalse, stream.Put()));
            Check(Require(stream).ReadAll(content.Put()));
        }
        Check(fileSystem.DeleteFile(file.Get(), VARIANT_FALSE));
        Check(fileSystem.FileExists(document.Get(), &documentPresent));
        return present && documentPresent && win32::TextOfBstr(content.Get()) == kPartChangeText;
    };
}

BareRun ScriptingByName() {
    auto held = std::make_shared<ComPtr<IDispatch>>();
    return [held](const BenchFolder& folder) {
        *held = NewScriptingObject();
        IDispatch& fileSystem = Require(*held);
        const Bstr file(folder.PartChangeFile());
        const Bstr document(folder.PartDocument());
        const bool present =
            win32::BoolOf(win32::CallMethod(fileSystem, L"FileExists", {TextArgument(file)}));
        std::wstring content;
        {
            const ComPtr<IDispatch> stream = win32::ObjectOf(win32::CallMethod(
                fileSystem, L"OpenTextFile",
                {TextArgument(file), win32::I4Argument(win32::kForReading),
                 win32::BoolArgument(false), win32::I4Argument(win32::kTristateFalse)}));
            content = win32::TextOf(win32::CallMethod(Require(stream), L"ReadAll"));
        }
        win32::CallMethod(fileSystem, L"DeleteFile",
                          {TextArgument(file), win32::BoolArgument(false)});
        const bool documentPresent =
            win32::BoolOf(win32::CallMethod(fileSystem, L"FileExists", {TextArgument(document)}));
        return present && documentPresent && content == kPartChangeText;
    };
}

bool Win32FilePresent(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

BareRun Win32Calls() {
    return [](const BenchFolder& folder) {
        const std::wstring& file = folder.PartChangeFile();
        const bool present = Win32FilePresent(file);
        std::wstring content;
        {
            const win32::UniqueFile opened(CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr,
                                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                             nullptr));
            if (!opened) return false;
            LARGE_INTEGER size{};
            GetFileSizeEx(opened.Get(), &size);
            std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
            DWORD read = 0;
            ReadFile(opened.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
            const int length =
                MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(read), nullptr, 0);
            content.resize(static_cast<std::size_t>(length));
            MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(read), content.data(),
                                length);
        }
        const bool removed = DeleteFileW(file.c_str());
        return present && removed && Win32FilePresent(folder.PartDocument()) &&
               content == kPartChangeText;
    };
}

// The add-in's core, connected to ports that answer at once, on a folder of its own.
class HandlerBench {
  public:
    explicit HandlerBench(FileSystemFactory& fileSystems)
        : host_(std::make_shared<QuietHost>()),
          manager_(host_),
          registry_(folder_.ArmFolder()),
          settings_(folder_.PartsDirectory()),
          addIn_(cBrevon::Ports{boxes_, registry_, settings_, dialog_, fileSystems, watchers_}) {
        addIn_.IPowerSolutionAddIn_OnConnect(manager_, true, 1);
        Expect(addIn_.sBvnPath == folder_.PartChangeFile(), "connect looked up another path");
        Expect(boxes_.shown == 0 && dialog_.shown == 0, "connect showed a box or the dialog");
    }
    HandlerBench(const HandlerBench&) = delete;
    HandlerBench& operator=(const HandlerBench&) = delete;
    ~HandlerBench() { addIn_.IPowerSolutionAddIn_OnDisconnect(true); }

    void HandlerRun(Samples* samples) {
        folder_.WritePartChange(kPartChange);
        const int opens = host_->opens;
        const int commands = host_->commands;
        const std::int64_t start = Now();
        addIn_.FW_OnFileChanged(0);
        const std::int64_t end = Now();
        Expect(boxes_.shown == 0, "the handler showed a box");
        Expect(host_->opens == opens + 1 && host_->lastOpened == folder_.PartDocument(),
               "the handler did not open the part document");
        Expect(host_->commands == commands + 2, "the handler did not run both commands");
        Expect(!folder_.PartChangePresent(), "the handler left the part-change file");
        if (samples) samples->AddTicks(end - start);
    }

    void Bare(const BareRun& run, Samples* samples) {
        folder_.WritePartChange(kPartChange);
        const std::int64_t start = Now();
        const bool saw = run(folder_);
        const std::int64_t end = Now();
        Expect(saw, "the bare calls did not see the files");
        Expect(!folder_.PartChangePresent(), "the bare calls left the part-change file");
        if (samples) samples->AddTicks(end - start);
    }

  private:
    BenchFolder folder_;
    std::shared_ptr<QuietHost> host_;
    QuietManager manager_;
    RecordedBoxes boxes_;
    FixedRegistry registry_;
    FixedSettings settings_;
    UnshownDialog dialog_;
    IdleWatchers watchers_;
    cBrevon addIn_;
};

// Handler runs and bare runs alternated, so that a drift of the machine reaches both alike.
void HandlerAgainstBare(Table& table, const std::string& object, FileSystemFactory& fileSystems,
                        const std::string& floorName, const BareRun& bare, int runs) {
    HandlerBench bench(fileSystems);
    for (int i = 0; i < kWarmUpRuns; ++i) {
        bench.HandlerRun(nullptr);
        bench.Bare(bare, nullptr);
    }
    Samples handler, floor;
    for (int i = 0; i < runs; ++i) {
        bench.HandlerRun(&handler);
        bench.Bare(bare, &floor);
    }
    table.Add("part change, FW_OnFileChanged (" + object + ")", "us", std::move(handler), floorName,
              std::move(floor));
}

}  // namespace

void AddHandlerRows(Table& table, int runs) {
    ScriptingObjects scripting;
    OwnObjects own;
    HandlerAgainstBare(table, "scripting object", scripting,
                       "the same scripting calls, bare (vtable)", ScriptingByVtable(), runs);
    HandlerAgainstBare(table, "own object", own, "the same Win32 calls, bare", Win32Calls(), runs);

    // The choice of the vtable over member names, measured: both bare, alternated.
    HandlerBench bench(scripting);
    const BareRun byName = ScriptingByName();
    const BareRun byVtable = ScriptingByVtable();
    for (int i = 0; i < kWarmUpRuns; ++i) {
        bench.Bare(byName, nullptr);
        bench.Bare(byVtable, nullptr);
    }
    Samples named, vtable;
    for (int i = 0; i < runs; ++i) {
        bench.Bare(byName, &named);
        bench.Bare(byVtable, &vtable);
    }
    table.Add("the scripting calls, bare, by member name (IDispatch)", "us", std::move(named),
              "the same scripting calls, bare (vtable)", std::move(vtable));

    // One call alone, where no file is opened or deleted to hide what the name costs.
    const ComPtr<win32::ScriptingFileSystem3> fileSystem = NewScriptingObject();
    const Bstr path(std::wstring(L"C:\\"));
    Samples oneByName, oneByVtable;
    for (int i = 0; i < kWarmUpRuns + runs; ++i) {
        const bool measured = i >= kWarmUpRuns;
        std::int64_t start = Now();
        const bool foundByName =
            win32::BoolOf(win32::CallMethod(*fileSystem, L"FolderExists", {TextArgument(path)}));
        std::int64_t end = Now();
        if (measured) oneByName.AddTicks(end - start);
        VARIANT_BOOL exists = VARIANT_FALSE;
        start = Now();
        Check(fileSystem->FolderExists(path.Get(), &exists));
        end = Now();
        if (measured) oneByVtable.AddTicks(end - start);
        Expect(foundByName && exists, "the drive's root was not found");
    }
    table.Add("one FolderExists, by member name (IDispatch)", "us", std::move(oneByName),
              "one FolderExists through the vtable", std::move(oneByVtable));
}

}  // namespace brevon::bench

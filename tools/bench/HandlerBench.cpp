// Times one run of cBrevon::FW_OnFileChanged that opens a part document, against the bare
// file operations such a run must make through the same scripting file-system adapter.
// Prints figures; exits non-zero when a run does not take the expected path.
#include <windows.h>

#include <objbase.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <string_view>

#include "addin/cBrevon.h"
#include "lookup/win32/PartDirectoryPerThread.h"
#include "core/Failure.h"
#include "platform/win32/ScriptingFileSystem.h"
#include "tools/bench/BenchFolder.h"
#include "tools/bench/InProcessPorts.h"
#include "tools/bench/Samples.h"

namespace brevon::bench {
namespace {

constexpr std::string_view kPartChange = "12345P100\r\n";
constexpr wchar_t kPartChangeText[] = L"12345P100\r\n";
constexpr int kWarmUpRuns = 20;
constexpr int kDefaultRuns = 200;

// Thrown when a run did something else than open the part document.
struct Deviation {
    const char* what;
};

void Expect(bool condition, const char* what) {
    if (!condition) throw Deviation{what};
}

class ComApartment {
  public:
    ComApartment() { Check(CoInitialize(nullptr)); }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() { CoUninitialize(); }
};

struct BareSamples {
    Samples create, exists, read, remove, documentExists, total;
};

class Bench {
  public:
    Bench()
        : host_(std::make_shared<QuietHost>()),
          manager_(host_),
          registry_(folder_.ArmFolder()),
          settings_(folder_.PartsDirectory()),
          addIn_(cBrevon::Ports{boxes_, registry_, settings_, dialog_, fileSystems_, watchers_}) {
        addIn_.IPowerSolutionAddIn_OnConnect(manager_, true, 1);
        Expect(addIn_.sBvnPath == folder_.PartChangeFile(), "connect looked up another path");
        Expect(boxes_.shown == 0 && dialog_.shown == 0, "connect showed a box or the dialog");
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;
    ~Bench() { addIn_.IPowerSolutionAddIn_OnDisconnect(true); }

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
        if (samples) samples->Add(end - start);
    }

    // What the run above asks of the file system, and no more.
    void BareRun(BareSamples* samples) {
        folder_.WritePartChange(kPartChange);
        const std::wstring& file = folder_.PartChangeFile();
        const std::wstring& document = folder_.PartDocument();

        const std::int64_t start = Now();
        bareFileSystem_ = fileSystems_.Create();  // releases the previous one, as the handler does
        const std::int64_t created = Now();
        const bool present = bareFileSystem_->FileExists(file);
        const std::int64_t tested = Now();
        const std::wstring content = bareFileSystem_->ReadAllText(file);
        const std::int64_t read = Now();
        bareFileSystem_->RemoveFile(file);
        const std::int64_t removed = Now();
        const bool documentPresent = bareFileSystem_->FileExists(document);
        const std::int64_t end = Now();

        Expect(present && content == kPartChangeText && documentPresent,
               "the bare operations did not see the files");
        Expect(!folder_.PartChangePresent(), "the bare deletion left the part-change file");
        if (!samples) return;
        samples->create.Add(created - start);
        samples->exists.Add(tested - created);
        samples->read.Add(read - tested);
        samples->remove.Add(removed - read);
        samples->documentExists.Add(end - removed);
        samples->total.Add(end - start);
    }

  private:
    BenchFolder folder_;
    std::shared_ptr<QuietHost> host_;
    QuietManager manager_;
    RecordedBoxes boxes_;
    FixedRegistry registry_;
    FixedSettings settings_;
    UnshownDialog dialog_;
    win32::ScriptingFileSystemFactory fileSystems_;
    IdleWatchers watchers_;
    std::shared_ptr<FileSystem> bareFileSystem_;
    cBrevon addIn_;
};

void PrintRow(const char* name, const Samples& samples) {
    std::printf("  %-38s %10.1f %10.1f %10.1f\n", name, samples.Median(), samples.Min(),
                samples.P90());
}

int Run(int runs) {
    const ComApartment apartment;
    Bench bench;
    for (int i = 0; i < kWarmUpRuns; ++i) {
        bench.HandlerRun(nullptr);
        bench.BareRun(nullptr);
    }
    // Alternated, so that a drift of the machine reaches both alike.
    Samples handler;
    BareSamples bare;
    for (int i = 0; i < runs; ++i) {
        bench.HandlerRun(&handler);
        bench.BareRun(&bare);
    }

    std::printf(
        "FW_OnFileChanged for a part document that is opened: %d runs after %d warm-up"
        " runs\n",
        runs, kWarmUpRuns);
    std::printf("  %-38s %10s %10s %10s   (microseconds)\n", "", "median", "min", "p90");
    PrintRow("handler run", handler);
    PrintRow("bare file operations", bare.total);
    PrintRow("  create file-system object", bare.create);
    PrintRow("  part-change file exists", bare.exists);
    PrintRow("  open, read whole, close", bare.read);
    PrintRow("  delete part-change file", bare.remove);
    PrintRow("  part document exists", bare.documentExists);
    std::printf("  ratio handler / bare (medians)         %10.2f\n",
                handler.Median() / bare.total.Median());
    return 0;
}

}  // namespace
}  // namespace brevon::bench

int wmain(int argc, wchar_t** argv) {
    int runs = brevon::bench::kDefaultRuns;
    if (argc > 1) {
        runs = static_cast<int>(std::wcstol(argv[1], nullptr, 10));
        if (runs < 1) {
            std::fprintf(stderr, "usage: brevon_bench [runs]   (runs >= 1, default %d)\n",
                         brevon::bench::kDefaultRuns);
            return 2;
        }
    }
    if (!brevon::win32::AttachPerThreadValues()) {
        std::fprintf(stderr, "brevon_bench: no thread-local slot\n");
        return 1;
    }
    int status = 1;
    try {
        status = brevon::bench::Run(runs);
    } catch (const brevon::bench::Deviation& deviation) {
        std::fprintf(stderr, "brevon_bench: %s\n", deviation.what);
    } catch (...) {
        std::fprintf(stderr, "brevon_bench: failed with status 0x%08lX\n",
                     static_cast<unsigned long>(brevon::StatusOfCurrentException()));
    }
    brevon::win32::ReleaseAllPerThreadValues();
    return status;
}

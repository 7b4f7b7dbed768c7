// The soak: one host process with the real add-in, the stand-in host and watcher, and the arm
// software's simulator naming parts, for a long time. The next change is written only once
// the last one was handled, so none may be lost. Prints what the process holds at the start
// (after one cycle to warm up), at every tenth and at the end.
//
//   BrevonSoak [--changes N] [--connects M] [--check]
//
// N part changes (default 100000) spread over M connect/disconnect cycles (default 10000), a
// mix of documents opened, already active, opened after the warning, MOVE, missing documents
// with their boxes answered, and lines written in two parts. With --check it exits 1 when a
// change was lost or handled otherwise than expected, a box showed another text, or the
// references on the host's objects or the kernel handles differ from those after warm-up at
// any of the printed points. It prepares its own prefix: the arm software's entry at C:\Arm,
// the setting C:\Parts, the documents of P100 and P200.
#include <windows.h>

#include <shlobj.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Failure.h"
#include "tests/wine/support/HexStatus.h"
#include "tests/wine/support/MessagePump.h"
#include "tests/wine/support/ProcessFootprint.h"
#include "tests/wine/support/UnmanagedWindows.h"
#include "tools/armsim/PartChangeWriter.h"
#include "tools/soak/BoxHook.h"
#include "tools/soak/SoakHost.h"

namespace {

using namespace std::chrono_literals;
using brevon::footprint::ProcessFootprint;
using brevon::soak::BoxHook;
using brevon::soak::SoakHost;

constexpr wchar_t kArmKey[] = L"Software\\Tarvik\\Orvanis\\2.2\\General";
constexpr wchar_t kSettingKey[] =
    L"Software\\VB and VBA Program Settings\\DI4300BrevonAddIn\\General";
constexpr wchar_t kBvnPath[] = L"C:\\Arm\\Armdata\\Brevon.txt";
constexpr auto kHandlingLimit = 10s;  // a change not handled by then is lost
constexpr auto kStallLimit = 60s;     // no progress at all for this long ends the soak

constexpr wchar_t kWarning[] = L"WARNING!\r\nANY PREVIOUSLY MADE ALIGNMENTS ARE INVALID!";
constexpr wchar_t kMissing[] = L"Cannot Find The Folder C:\\Parts\\P404\\P404.pwi";

std::wstring Opening(const wchar_t* part) {
    const std::wstring name = part;
    return L"Open(\"C:\\Parts\\" + name + L"\\" + name + L".pwi\", missing, missing, missing)";
}

// One kind of part change: what is active before it, what the arm software writes, and what
// the host logs and how many boxes show once the add-in has handled it.
struct Kind {
    const wchar_t* name;
    const wchar_t* activeDocument;
    const wchar_t* part;
    bool inTwoParts;  // the line without its CR LF first, completed once that failed
    std::vector<std::wstring> log;
    long boxes;
};

const std::vector<Kind>& Mix() {
    static const std::vector<Kind> kinds = {
        {L"opened",
         L"",
         L"P100",
         false,
         {L"ActiveDocument", L"Documents", Opening(L"P100"), L"RunCommand(35010)",
          L"RunCommand(35005)"},
         0},
        {L"already active",
         L"P100.pwi",
         L"P100",
         false,
         {L"ActiveDocument", L"ActiveDocument", L"Name"},
         0},
        {L"warned and opened",
         L"P100.pwi",
         L"P200",
         false,
         {L"ActiveDocument", L"ActiveDocument", L"Name", L"Documents", Opening(L"P200"),
          L"RunCommand(35010)", L"RunCommand(35005)"},
         1},
        {L"MOVE", L"", L"MOVE", false, {}, 0},
        {L"missing document", L"", L"P404", false, {L"ActiveDocument"}, 1},
        {L"written in two parts",
         L"",
         L"P100",
         true,
         {L"ActiveDocument", L"Documents", Opening(L"P100"), L"RunCommand(35010)",
          L"RunCommand(35005)"},
         0},
    };
    return kinds;
}

struct Options {
    long changes = 100000;
    long connects = 10000;
    bool check = false;
};

std::optional<Options> Parse(int argc, wchar_t** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if ((argument == L"--changes" || argument == L"--connects") && hasValue) {
            wchar_t* end = nullptr;
            const long value = std::wcstol(argv[++i], &end, 10);
            if (*end != L'\0' || value < 1) return std::nullopt;
            (argument == L"--changes" ? options.changes : options.connects) = value;
        } else if (argument == L"--check") {
            options.check = true;
        } else {
            return std::nullopt;
        }
    }
    if (options.connects > options.changes) return std::nullopt;
    return options;
}

void SetText(HKEY hive, const wchar_t* key, const wchar_t* name, const std::wstring& text) {
    const auto size = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    const LSTATUS status = RegSetKeyValueW(hive, key, name, REG_SZ, text.c_str(), size);
    if (status != ERROR_SUCCESS) brevon::Fail(HRESULT_FROM_WIN32(static_cast<DWORD>(status)));
}

void MakeDocument(const std::wstring& part) {
    const std::wstring folder = L"C:\\Parts\\" + part;
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    brevon::armsim::WritePartChange(folder + L"\\" + part + L".pwi", "inspection document\r\n",
                                    brevon::armsim::WriteMethod::Plain);
}

void PrepareMachine() {
    SetText(HKEY_LOCAL_MACHINE, kArmKey, L"Directory", L"C:\\Arm");
    SetText(HKEY_CURRENT_USER, kSettingKey, L"PartDirectory", L"C:\\Parts");
    SHCreateDirectoryExW(nullptr, L"C:\\Arm\\Armdata", nullptr);
    MakeDocument(L"P100");
    MakeDocument(L"P200");
    DeleteFileW(kBvnPath);
}

bool FileThere(const wchar_t* path) {
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// Ends the process when nothing moves for too long: a hang anywhere fails the soak.
class Stall {
  public:
    Stall() {
        std::thread([this] {
            for (;;) {
                std::this_thread::sleep_for(1s);
                const auto since = std::chrono::steady_clock::now() -
                                   std::chrono::steady_clock::time_point(
                                       std::chrono::steady_clock::duration(progress_.load()));
                if (since > kStallLimit) {
                    std::printf("soak: FAILED: no progress for %lld s; ending it\n",
                                static_cast<long long>(kStallLimit.count()));
                    std::fflush(stdout);
                    TerminateProcess(GetCurrentProcess(), 3);
                }
            }
        }).detach();
    }
    void Progress() { progress_ = std::chrono::steady_clock::now().time_since_epoch().count(); }

  private:
    std::atomic<std::chrono::steady_clock::rep> progress_{
        std::chrono::steady_clock::now().time_since_epoch().count()};
};

struct Tally {
    long written = 0;
    long handled = 0;
    long lost = 0;
    long wrong = 0;
    long failedCalls = 0;  // connects and disconnects that did not succeed
    std::wstring firstProblem;

    void Problem(long& counter, const std::wstring& what) {
        if (counter++ == 0 && firstProblem.empty()) firstProblem = what;
    }
};

std::wstring Joined(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines) text += (text.empty() ? L"" : L" | ") + line;
    return text;
}

class Soak {
  public:
    Soak(SoakHost& host, BoxHook& boxes, Stall& stall)
        : host_(host), boxes_(boxes), stall_(stall) {}

    // Writes one change of `kind` and waits until the add-in has handled it.
    void Change(const Kind& kind) {
        host_.ClearLog();
        host_.SetActiveDocument(kind.activeDocument);
        const long boxesBefore = boxes_.Answered();
        const std::string line = brevon::armsim::PartChangeLine(kind.part);
        ++tally.written;
        if (kind.inTwoParts) {
            const LONG before = host_.EventsFired();
            brevon::armsim::WriteIncompleteLine(kBvnPath, kind.part);
            const bool refused = brevon::testing::PumpUntil(
                [&] {
                    return host_.EventsFired() > before &&
                           host_.LastEventStatus() == brevon::kInvalidArgument;
                },
                kHandlingLimit);
            if (!refused || !FileThere(kBvnPath) || host_.LogSize() != 0) {
                tally.Problem(tally.lost, L"the first part of a line was not refused as such");
                Clean();
                return;
            }
            brevon::armsim::CompleteLine(kBvnPath);
        } else {
            brevon::armsim::WritePartChange(kBvnPath, line, brevon::armsim::WriteMethod::Plain);
        }
        const auto expectedLines = static_cast<LONG>(kind.log.size());
        const bool handled = brevon::testing::PumpUntil(
            [&] {
                return !FileThere(kBvnPath) && boxes_.Answered() >= boxesBefore + kind.boxes &&
                       host_.LogSize() >= expectedLines;
            },
            kHandlingLimit);
        if (!handled) {
            tally.Problem(tally.lost, std::wstring(L"lost: ") + kind.name);
            Clean();
            return;
        }
        const std::vector<std::wstring> log = host_.Log();
        if (log != kind.log || boxes_.Answered() != boxesBefore + kind.boxes) {
            tally.Problem(tally.wrong, std::wstring(kind.name) + L" handled as: " + Joined(log));
            return;
        }
        ++tally.handled;
        stall_.Progress();
    }

    void Cycle(long changes, LONG cookie) {
        if (FAILED(host_.Connect(cookie))) tally.Problem(tally.failedCalls, L"a connect failed");
        for (long i = 0; i < changes; ++i)
            Change(Mix()[static_cast<std::size_t>(next_++) % Mix().size()]);
        if (FAILED(host_.Disconnect())) {
            tally.Problem(tally.failedCalls, L"a disconnect failed");
        }
        // The echoes of the last deletion, with nothing watching any more.
        brevon::testing::PumpUntil([] { return false; }, 0ms);
        stall_.Progress();
    }

    Tally tally;

  private:
    // A change that went wrong leaves no file for the next one.
    void Clean() {
        DeleteFileW(kBvnPath);
        brevon::testing::PumpUntil([] { return false; }, 300ms);
    }

    SoakHost& host_;
    BoxHook& boxes_;
    Stall& stall_;
    long next_ = 0;
};

struct Figures {
    ProcessFootprint footprint;
    LONG held = 0;
};

void Print(const char* when, const Tally& tally, const Figures& figures) {
    std::printf(
        "soak: %-12s changes written %7ld handled %7ld | kernel handles %4lld | private bytes "
        "%10lld | GDI objects %4lld | windows %3lld | references on the host's objects %ld\n",
        when, tally.written, tally.handled, static_cast<long long>(figures.footprint.kernelHandles),
        static_cast<long long>(figures.footprint.privateBytes),
        static_cast<long long>(figures.footprint.gdiObjects),
        static_cast<long long>(figures.footprint.windows), static_cast<long>(figures.held));
    std::fflush(stdout);
}

int Run(const Options& options) {
    PrepareMachine();
    SoakHost host;
    BoxHook boxes({kWarning, kMissing});
    Stall stall;
    Soak soak(host, boxes, stall);
    std::printf(
        "soak: %ld part changes over %ld connect cycles, the real DLL in the stand-in "
        "host, the arm software's simulator writing\n",
        options.changes, options.connects);
    std::fflush(stdout);

    const auto started = std::chrono::steady_clock::now();
    const auto changesIn = [&](long cycle) {
        return options.changes / options.connects +
               (cycle < options.changes % options.connects ? 1 : 0);
    };
    // The printed points: after the first cycle, after each tenth of the cycles, at the end.
    std::vector<long> tenths;
    for (long tenth = 1; tenth < 10; ++tenth) {
        tenths.push_back((tenth * options.connects + 9) / 10);
    }
    std::optional<Figures> afterWarmUp;
    bool steady = true;
    std::size_t nextTenth = 0;
    for (long done = 1; done <= options.connects; ++done) {
        soak.Cycle(changesIn(done - 1), static_cast<LONG>(done));
        const bool atTenth = nextTenth < tenths.size() && done >= tenths[nextTenth];
        if (done != 1 && !atTenth && done != options.connects) continue;
        const Figures figures{ProcessFootprint::Now(), host.HeldOnHost()};
        if (!afterWarmUp) {
            afterWarmUp = figures;
            Print("after warm-up", soak.tally, figures);
        }
        for (; nextTenth < tenths.size() && done >= tenths[nextTenth]; ++nextTenth) {
            const std::string when = std::to_string((nextTenth + 1) * 10) + "%";
            Print(when.c_str(), soak.tally, figures);
        }
        if (done == options.connects) Print("at the end", soak.tally, figures);
        steady = steady && figures.held == afterWarmUp->held &&
                 figures.footprint.kernelHandles == afterWarmUp->footprint.kernelHandles;
    }
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const Tally& tally = soak.tally;
    std::printf(
        "soak: %ld written, %ld handled, %ld lost, %ld handled otherwise, %ld boxes "
        "answered (%ld with another text), %ld connects or disconnects failed; %.0f s, "
        "%.1f ms a change\n",
        tally.written, tally.handled, tally.lost, tally.wrong, boxes.Answered(), boxes.Unexpected(),
        tally.failedCalls, seconds,
        tally.written ? seconds * 1000 / static_cast<double>(tally.written) : 0.0);
    if (!tally.firstProblem.empty())
        std::printf("soak: first problem: %ls\n", tally.firstProblem.c_str());
    if (boxes.Unexpected()) std::printf("soak: a box said: %ls\n", boxes.FirstUnexpected().c_str());
    const bool passed = tally.lost == 0 && tally.wrong == 0 && tally.failedCalls == 0 &&
                        boxes.Unexpected() == 0 && tally.handled == tally.written && steady;
    if (!steady) {
        std::printf("soak: references or kernel handles differ from those after warm-up\n");
    }
    std::printf("soak: %s\n",
                passed ? "nothing lost, references and handles as after warm-up" : "FAILED");
    std::fflush(stdout);
    return !options.check || passed ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: BrevonSoak [--changes N] [--connects M] [--check]   (M <= N)\n");
        return 2;
    }
    brevon::testing::UseUnmanagedWindows();
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
    int status = 3;
    try {
        status = Run(*options);
    } catch (const brevon::Failure& failure) {
        std::printf(
            "soak: FAILED: cannot go on, %s (are the add-in and the stand-ins "
            "registered?)\n",
            brevon::testing::HexStatus(failure.status()).c_str());
    }
    CoUninitialize();
    return status;
}

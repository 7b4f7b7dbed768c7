// The benchmark: prints one table of figures under Wine (scripts/bench builds and runs it).
//   brevon_bench [--runs N] [--changes N] [--part-changes-only] [--no-heading]
// --runs: handler runs and their bare runs (1000); --changes: part changes through the real
// DLL (1000). --part-changes-only: only the rows of the real DLL that depend on the
// file-system object it gets (part changes, OnConnect), for a prefix without the scripting
// runtime. Exits non-zero when a measured run took another path than the one measured.
#include <windows.h>

#include <objbase.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "tests/wine/support/BoxAnswerer.h"
#include "tests/wine/support/UnmanagedWindows.h"
#include "core/Failure.h"
#include "lookup/win32/PartDirectoryPerThread.h"
#include "platform/win32/ScriptingFileSystem.h"
#include "tools/bench/AddInRows.h"
#include "tools/bench/Deviation.h"
#include "tools/bench/HandlerRows.h"
#include "tools/bench/Table.h"

namespace brevon::bench {
namespace {

struct Options {
    int runs = 1000;
    AddInRuns addIn;
    bool partChangesOnly = false;
    bool heading = true;
};

class ComApartment {
  public:
    ComApartment() { Check(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() { CoUninitialize(); }
};

// Which file-system object the add-in gets in this prefix.
std::string ObjectHere() {
    try {
        win32::CreateScriptingFileSystem();
        return kScriptingObject;
    } catch (const Failure&) {
        return kOwnObject;
    }
}

int Run(const Options& options) {
    const ComApartment apartment;
    // Any box means a run went another way; it is answered, so that nothing waits on it.
    testing::BoxAnswerer boxes;
    const std::string object = ObjectHere();
    Table table;
    if (!options.partChangesOnly) AddHandlerRows(table, options.runs);
    AddAddInRows(table, options.addIn, object, !options.partChangesOnly);
    Expect(boxes.Answered().empty(), "a message box was shown");
    table.Print(options.heading);
    return 0;
}

bool Parse(int argc, wchar_t** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring option = argv[i];
        const auto count = [&](int& into) {
            if (i + 1 >= argc) return false;
            into = static_cast<int>(std::wcstol(argv[++i], nullptr, 10));
            return into >= 1;
        };
        if (option == L"--runs") {
            if (!count(options.runs)) return false;
        } else if (option == L"--changes") {
            if (!count(options.addIn.changes)) return false;
        } else if (option == L"--part-changes-only") {
            options.partChangesOnly = true;
        } else if (option == L"--no-heading") {
            options.heading = false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace
}  // namespace brevon::bench

int wmain(int argc, wchar_t** argv) {
    brevon::testing::UseUnmanagedWindows();
    brevon::bench::Options options;
    if (!brevon::bench::Parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: brevon_bench [--runs N] [--changes N] [--part-changes-only]"
                     " [--no-heading]\n");
        return 2;
    }
    // The in-process handler runs use the core's per-thread parts directory.
    if (!brevon::win32::AttachPerThreadValues()) {
        std::fprintf(stderr, "brevon_bench: no thread-local slot\n");
        return 1;
    }
    int status = 1;
    try {
        status = brevon::bench::Run(options);
    } catch (const brevon::bench::Deviation& deviation) {
        std::fprintf(stderr, "brevon_bench: %s\n", deviation.what);
    } catch (const brevon::Failure& failure) {
        std::fprintf(stderr, "brevon_bench: failed with %s\n", failure.what());
    } catch (...) {
        std::fprintf(stderr, "brevon_bench: failed with status 0x%08lX\n",
                     static_cast<unsigned long>(brevon::StatusOfCurrentException()));
    }
    brevon::win32::ReleaseAllPerThreadValues();
    return status;
}

// The demo host: the Brevon add-in loaded as PowerINSPECT loads it, in the stand-in host, with
// the arm software naming parts. Prints what the host sees as it happens.
//
//   BrevonDemoHost [--first-run] [--no-registry-entry] [--interactive [--answer-boxes]]
//                  [--parts DIR] [--pictures DIR]
#include <windows.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "core/Failure.h"
#include "tests/wine/support/Journal.h"
#include "tests/wine/support/UnmanagedWindows.h"
#include "tools/armsim/PartChangeWriter.h"
#include "tools/demo/DemoHost.h"
#include "tools/demo/HostCallText.h"
#include "tools/demo/InteractiveWindow.h"
#include "tools/demo/Scenario.h"
#include "tools/demo/StoredSetting.h"
#include "tools/demo/Transcript.h"
#include "tools/demo/Watchdog.h"
#include "tools/demo/WindowWatcher.h"

namespace {

using namespace brevon::demo;

constexpr wchar_t kDefaultParts[] = L"C:\\Demo\\Parts";

constexpr char kUsage[] =
    "usage: BrevonDemoHost [--first-run] [--no-registry-entry] [--interactive [--answer-boxes]]\n"
    "                      [--parts DIR] [--pictures DIR]\n"
    "  --first-run          the parts directory is missing: expect its box and the dialog,\n"
    "                       and choose DIR there\n"
    "  --no-registry-entry  the arm software's registry entry is missing: expect its box\n"
    "  --interactive        no script: the host runs until its window is closed or Ctrl+C,\n"
    "                       and the user answers the boxes\n"
    "  --answer-boxes       with --interactive: press OK in each box as a user would\n"
    "  --parts DIR          the parts directory (default C:\\Demo\\Parts)\n"
    "  --pictures DIR       keep a PNG of the first box of each kind and of the dialog\n";

enum Exit { kPassed = 0, kStepFailed = 1, kUsageError = 2, kCannotStart = 3 };

struct Options {
    bool firstRun = false;
    bool registryEntry = true;
    bool interactive = false;
    bool answerBoxes = false;
    std::wstring parts = kDefaultParts;
    std::wstring pictures;
};

std::optional<Options> Parse(int argc, wchar_t** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        if (argument == L"--first-run") {
            options.firstRun = true;
        } else if (argument == L"--no-registry-entry") {
            options.registryEntry = false;
        } else if (argument == L"--interactive") {
            options.interactive = true;
        } else if (argument == L"--answer-boxes") {
            options.answerBoxes = true;
        } else if (argument == L"--parts" && i + 1 < argc) {
            options.parts = argv[++i];
        } else if (argument == L"--pictures" && i + 1 < argc) {
            options.pictures = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    return options;
}

InteractiveWindow* gWindow = nullptr;

BOOL WINAPI OnConsoleControl(DWORD) {
    if (gWindow) gWindow->Close();
    return TRUE;
}

int RunInteractive(DemoHost& host, Transcript& transcript) {
    std::wstring file;
    try {
        file = brevon::armsim::PartChangeFile();
    } catch (const brevon::Failure&) {
        file = L"(the arm software's registry entry is missing)";
    }
    InteractiveWindow window(
        L"Name a part as the arm software does: armsim PART, or write "
        L"\"PART:<name>\" and CR LF into " +
        file + L". Close this window to end the host.");
    gWindow = &window;
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    transcript.SetListener([&window](const std::wstring& line) { window.Append(line); });
    transcript.Heading(L"Connect");
    VARIANT_BOOL answer = VARIANT_FALSE;
    const HRESULT connected = host.Connect(42, &answer);
    transcript.Heading(
        L"The host is running: name parts, answer the boxes; close the host's "
        L"window or press Ctrl+C to end");
    transcript.Write(Source::Demo, L"the arm software's part-change file: " + file);
    transcript.Write(Source::Demo,
                     L"the setting PartDirectory holds " + Quoted(StoredPartDirectory()));
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    transcript.Heading(L"Disconnect");
    const HRESULT disconnected = SUCCEEDED(connected) ? host.Disconnect() : S_OK;
    host.ReleaseAddIn();
    transcript.SetListener(nullptr);
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    gWindow = nullptr;
    return SUCCEEDED(connected) && SUCCEEDED(disconnected) ? kPassed : kStepFailed;
}

int Run(const Options& options) {
    Transcript transcript;
    brevon::testing::Journal journal;
    transcript.Heading(L"The Brevon add-in in the stand-in host");
    const WindowWatcher watcher(
        transcript, journal,
        {!options.interactive || options.answerBoxes, options.parts, options.pictures});
    DemoHost host(transcript, journal);
    try {
        host.Create();
    } catch (...) {
        transcript.Write(Source::Check,
                         L"FAILED: the add-in or the stand-in host cannot be "
                         L"created: " +
                             StatusText(brevon::StatusOfCurrentException()) +
                             L" (are they registered?)");
        return kCannotStart;
    }
    if (options.interactive) return RunInteractive(host, transcript);

    Watchdog watchdog(transcript);
    Scenario scenario(host, transcript, journal, watchdog,
                      {options.firstRun, options.registryEntry, options.parts, 42});
    bool passed = false;
    try {
        passed = scenario.Run();
    } catch (...) {
        transcript.Write(Source::Check, L"FAILED: the demo itself failed with " +
                                            StatusText(brevon::StatusOfCurrentException()));
    }
    transcript.Heading(passed ? L"Every step happened as expected"
                              : L"A step did not happen as expected");
    return passed ? kPassed : kStepFailed;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return kUsageError;
    }
    // Without a window manager each closing box would wait for one; a user's display has one.
    if (!options->interactive) brevon::testing::UseUnmanagedWindows();
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return kCannotStart;
    int status = kCannotStart;
    try {
        status = Run(*options);
    } catch (...) {
        std::fputs("demo: failed before it could start\n", stderr);
    }
    CoUninitialize();
    return status;
}

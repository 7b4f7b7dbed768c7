// BrevonCheck: tells why the add-in does not react on this station, and changes nothing.
//
//   BrevonCheck [--json] [--all-users] [--part NAME]
//   BrevonCheck --watch [SECONDS] [--json]
//   BrevonCheck --help
//
// Exit status: 0 when every check is ok (and for --help), 1 when a problem was found, 2 when
// the check itself could not run or was given an option it does not know.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <exception>
#include <optional>
#include <string>

#include "check/Report.h"
#include "check/win32/Checks.h"
#include "check/win32/StationFacts.h"
#include "check/win32/SystemLibraries.h"
#include "check/win32/Watch.h"
#include "identity/Identity.h"

namespace {

constexpr wchar_t kUsage[] =
    L"Usage: BrevonCheck [--json] [--all-users] [--part NAME]\r\n"
    L"       BrevonCheck --watch [SECONDS] [--json]\r\n"
    L"       BrevonCheck --help\r\n"
    L"  Checks what the Brevon add-in needs on this station and says what to do about each\r\n"
    L"  problem. It changes nothing.\r\n"
    L"  --json       one JSON object instead of lines, for collecting many stations' answers\r\n"
    L"  --all-users  the parts directory of every user profile loaded on the station\r\n"
    L"  --part NAME  the document the add-in would open for part NAME, and whether it would\r\n"
    L"               open it\r\n"
    L"  --watch      a timeline of each part change beside the running host (taken, worked,\r\n"
    L"               not opened, failed), until Ctrl+C or for SECONDS\r\n"
    L"  --help       this text\r\n";

struct Options {
    bool help = false;
    bool json = false;
    bool everyUser = false;
    std::optional<std::wstring> part;
    std::optional<brevon::check::WatchOptions> watch;
};

bool IsNumber(const std::wstring& text) {
    return !text.empty() && text.size() <= 6 &&
           text.find_first_not_of(L"0123456789") == std::wstring::npos;
}

// The texts hold their CR LF already: the standard output must not add a CR of its own.
void Write(const std::string& utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

// A console shows wide text as it is; a file or pipe gets UTF-8.
void WriteTo(DWORD which, FILE* stream, const std::wstring& text) {
    const HANDLE output = GetStdHandle(which);
    DWORD mode = 0;
    if (GetConsoleMode(output, &mode)) {
        DWORD written = 0;
        WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const std::string utf8 = brevon::check::Utf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fflush(stream);
}

void WriteText(const std::wstring& text) {
    WriteTo(STD_OUTPUT_HANDLE, stdout, text);
}

// The width of the console the report goes to; 80 for a file or a pipe.
std::size_t OutputWidth() {
    CONSOLE_SCREEN_BUFFER_INFO console{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &console)) return 80;
    const int width = console.srWindow.Right - console.srWindow.Left + 1;
    return width >= 40 ? static_cast<std::size_t>(width) : 80;
}

// "2027-01-04T00:17:26Z"
std::wstring UtcNow() {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    wchar_t text[32] = {};
    std::swprintf(text, 32, L"%04u-%02u-%02uT%02u:%02u:%02uZ", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond);
    return text;
}

// Options, or why they cannot be followed.
struct Parsed {
    std::optional<Options> options;
    std::wstring refusal;
};

Parsed ParseArguments(int count, wchar_t** arguments) {
    Options options;
    for (int index = 1; index < count; ++index) {
        const std::wstring argument = arguments[index];
        if (argument == L"--help" || argument == L"-h" || argument == L"/?") {
            options.help = true;
        } else if (argument == L"--json") {
            options.json = true;
        } else if (argument == L"--all-users") {
            options.everyUser = true;
        } else if (argument == L"--part") {
            if (index + 1 >= count) return {std::nullopt, L"--part needs a part name"};
            options.part = arguments[++index];
        } else if (argument == L"--watch") {
            options.watch.emplace();
            if (index + 1 < count && IsNumber(arguments[index + 1]))
                options.watch->seconds = static_cast<unsigned>(std::stoul(arguments[++index]));
        } else {
            return {std::nullopt, L"unknown option \"" + argument + L"\""};
        }
    }
    // The watch reports one station's live events; the one-time checks' options mean nothing to it.
    if (options.watch && (options.everyUser || options.part))
        return {std::nullopt, L"--all-users and --part do not go with --watch"};
    if (options.watch) options.watch->json = options.json;
    return {options, {}};
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
    using namespace brevon::check;
    LoadSystemLibrariesFromSystem32Only();
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const Parsed parsed = ParseArguments(count, arguments);
    const std::optional<Options>& options = parsed.options;
    // Nothing on the standard output, which may be the file a fleet collects.
    if (!options) {
        WriteTo(STD_ERROR_HANDLE, stderr,
                L"BrevonCheck: " + parsed.refusal + L". BrevonCheck --help lists the options.\r\n");
        return 2;
    }
    if (options->help) {
        WriteText(kUsage);
        return 0;
    }
    try {
        if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
            WriteText(L"BrevonCheck: cannot start the platform's component services.\r\n");
            return 2;
        }
        if (options->watch) {
            const int status = RunWatch(*options->watch, WriteText, Write);
            CoUninitialize();
            return status;
        }
        StationReport report{StationName(),  UserName(), L"" BREVON_VERSION_TEXT,
                             PlatformName(), {},         UtcNow()};
        CheckAddIn(report.checks);
        CheckHostParts(report.checks);
        CheckArmSoftware(report.checks);
        CheckPartsDirectories(report.checks, options->everyUser);
        CheckFileServices(report.checks);
        if (options->part) CheckPart(report.checks, *options->part);
        CoUninitialize();
        if (options->json)
            Write(JsonReport(report));
        else
            WriteText(TextReport(report, OutputWidth()));
        return ExitStatusOf(report);
    } catch (const std::exception& failure) {
        WriteText(L"BrevonCheck could not finish: " +
                  std::wstring(failure.what(), failure.what() + std::strlen(failure.what())) +
                  L"\r\n");
        return 2;
    }
}

// armsim: names a part as the arm software Orvanis does, by writing its part-change file.
//
//   armsim [--rename | --partial MS] [--file PATH] [--prefix XXXXX] PART
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "core/Failure.h"
#include "tests/wine/support/HexStatus.h"
#include "tools/armsim/PartChangeWriter.h"

namespace {

constexpr wchar_t kUsage[] =
    L"usage: armsim [--rename | --partial MS] [--file PATH] [--prefix XXXXX] PART\n"
    L"Writes the arm software's part-change file: five characters of prefix, PART, CR LF.\n"
    L"  --file PATH    the file to write; by default the arm software's own,\n"
    L"                 <Directory>\\Armdata\\Brevon.txt from "
    L"HKLM\\Software\\Tarvik\\Orvanis\\2.2\\General\n"
    L"  --rename       write a temporary file beside it and rename it into place\n"
    L"  --partial MS   write the line without its CR LF, and complete it MS milliseconds later\n"
    L"  --prefix TEXT  the five characters before the part name (default PART:)\n";

void Print(FILE* stream, const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), size,
                        nullptr, nullptr);
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fflush(stream);
}

struct Options {
    brevon::armsim::WriteMethod method = brevon::armsim::WriteMethod::Plain;
    long partialMilliseconds = -1;
    std::wstring file;
    std::wstring prefix = brevon::armsim::kDefaultPrefix;
    std::wstring part;
    bool havePart = false;
};

bool Parse(int argc, wchar_t** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == L"--rename") {
            options.method = brevon::armsim::WriteMethod::Rename;
        } else if (argument == L"--partial" && hasValue) {
            wchar_t* end = nullptr;
            options.partialMilliseconds = std::wcstol(argv[++i], &end, 10);
            if (*end != L'\0' || options.partialMilliseconds < 0) return false;
        } else if (argument == L"--file" && hasValue) {
            options.file = argv[++i];
        } else if (argument == L"--prefix" && hasValue) {
            options.prefix = argv[++i];
        } else if (argument.starts_with(L"--") || options.havePart) {
            return false;
        } else {
            options.part = argument;
            options.havePart = true;
        }
    }
    if (options.prefix.size() != 5 || options.prefix.find(L'\r') != std::wstring::npos) {
        return false;
    }
    return options.havePart && !(options.partialMilliseconds >= 0 &&
                                 options.method == brevon::armsim::WriteMethod::Rename);
}

int Run(const Options& options) {
    using namespace brevon::armsim;
    std::wstring file = options.file;
    if (file.empty()) {
        try {
            file = PartChangeFile();
        } catch (const brevon::Failure& failure) {
            Print(stderr, L"armsim: the arm software's registry entry cannot be read (" +
                              brevon::testing::WideHexStatus(failure.status()) +
                              L"); give --file PATH\n");
            return 1;
        }
    }
    const std::string line = PartChangeLine(options.part, options.prefix);
    if (options.partialMilliseconds < 0) {
        WritePartChange(file, line, options.method);
        Print(stdout,
              L"armsim: wrote \"" + Visible(line) + L"\" to " + file +
                  (options.method == WriteMethod::Rename ? L" (renamed into place)\n" : L"\n"));
        return 0;
    }
    WriteIncompleteLine(file, options.part, options.prefix);
    Print(stdout, L"armsim: wrote \"" + Visible(line.substr(0, line.size() - 2)) + L"\" to " +
                      file + L", without its CR LF\n");
    Sleep(static_cast<DWORD>(options.partialMilliseconds));
    CompleteLine(file);
    Print(stdout, L"armsim: completed the line with \"\\r\\n\"\n");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        Print(stderr, kUsage);
        return 2;
    }
    try {
        return Run(options);
    } catch (const brevon::Failure& failure) {
        Print(stderr, L"armsim: writing failed with " +
                          brevon::testing::WideHexStatus(failure.status()) + L"\n");
    } catch (...) {
        Print(stderr, L"armsim: writing failed\n");
    }
    return 1;
}

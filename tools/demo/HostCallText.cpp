#include "tools/demo/HostCallText.h"

#include <cwchar>
#include <string_view>
#include <vector>

#include "tests/wine/support/HexStatus.h"
#include "tools/demo/Transcript.h"

namespace brevon::demo {
namespace {

constexpr std::wstring_view kFailed = L" failed 0x";

// The arguments between the outer parentheses, split at ", " outside double quotes.
std::vector<std::wstring> Arguments(const std::wstring& line) {
    std::vector<std::wstring> arguments;
    const size_t open = line.find(L'(');
    const size_t close = line.rfind(L')');
    if (open == std::wstring::npos || close == std::wstring::npos || close <= open) {
        return arguments;
    }
    std::wstring current;
    bool quoted = false;
    for (size_t i = open + 1; i < close; ++i) {
        const wchar_t c = line[i];
        if (c == L'"') quoted = !quoted;
        if (!quoted && c == L',' && i + 1 < close && line[i + 1] == L' ') {
            arguments.push_back(current);
            current.clear();
            ++i;
            continue;
        }
        current += c;
    }
    arguments.push_back(current);
    return arguments;
}

std::wstring Unquoted(const std::wstring& argument) {
    if (argument.size() >= 2 && argument.front() == L'"' && argument.back() == L'"') {
        return argument.substr(1, argument.size() - 2);
    }
    return argument;
}

std::wstring Describe(const std::wstring& call, const std::wstring& activeDocument) {
    const std::wstring member = call.substr(0, call.find(L'('));
    const std::vector<std::wstring> arguments = Arguments(call);
    const std::wstring active = activeDocument.empty() ? L"none" : activeDocument;
    if (member == L"SetLauncherBitmap" && arguments.size() == 4) {
        const std::wstring addIn =
            arguments[1] == L"addIn" ? L"the add-in itself" : L"add-in object " + arguments[1];
        return L"launcher bitmap registered: bitmap " + arguments[2] + L" of module " +
               arguments[0] + L", " + addIn + L", cookie " + arguments[3];
    }
    if (member == L"AddLauncher" && arguments.size() == 4) {
        return L"launcher registered: caption " + Quoted(Unquoted(arguments[1])) + L", text " +
               Quoted(Unquoted(arguments[0])) + L", reserved " + arguments[2] + L", cookie " +
               arguments[3];
    }
    if (member == L"GetApplication") return L"the add-in took the host application";
    if (member == L"CreateFileWatcher") return L"file watcher created";
    if (member == L"Watch" && arguments.size() == 2) {
        return L"file watcher started on " + Quoted(Unquoted(arguments[0]));
    }
    if (member == L"ActiveDocument") return L"asked for the active document: " + active;
    if (member == L"Name") return L"asked for the active document's name: " + active;
    if (member == L"Documents") return L"asked for the document collection";
    if (member == L"Open" && !arguments.empty()) {
        return L"document opened: " + Unquoted(arguments[0]);
    }
    if (member == L"RunCommand" && arguments.size() == 1) return L"command run: " + arguments[0];
    return Quoted(call);
}

std::wstring ChangeName(const std::wstring& number) {
    static const wchar_t* const kNames[] = {L"changes lost", L"created",      L"deleted",
                                            L"written",      L"renamed away", L"renamed onto"};
    wchar_t* end = nullptr;
    const long value = std::wcstol(number.c_str(), &end, 10);
    if (end == number.c_str() || value < 0 || value > 5) return number;
    return kNames[value];
}

}  // namespace

std::wstring ReadableCall(const std::wstring& line, const std::wstring& activeDocument) {
    const size_t failed = line.find(kFailed);
    if (failed == std::wstring::npos) return Describe(line, activeDocument);
    return Describe(line.substr(0, failed), activeDocument) +
           L" -- the host failed the call with " + line.substr(failed + kFailed.size() - 2);
}

std::wstring ReadableEvent(const std::wstring& line) {
    const std::vector<std::wstring> arguments = Arguments(line);
    const std::wstring change = arguments.size() == 1 ? ChangeName(arguments[0]) : line;
    return L"the add-in answered OnFileChanged(" + change + L"): " + StatusText(EventAnswer(line));
}

long EventAnswer(const std::wstring& line) {
    const size_t arrow = line.rfind(L"-> ");
    if (arrow == std::wstring::npos) return 0;
    return static_cast<long>(std::wcstoul(line.c_str() + arrow + 3, nullptr, 16));
}

std::wstring StatusText(long status) {
    if (status == 0) return L"S_OK";
    const std::wstring text = testing::WideHexStatus(status);
    static const struct {
        unsigned long status;
        const wchar_t* name;
    } kNames[] = {
        {0x80070057ul, L"invalid argument"},       {0x80004001ul, L"not implemented"},
        {0x800A0035ul, L"file not found"},         {0x800A0046ul, L"permission denied"},
        {0x800A003Eul, L"input past end of file"}, {0x800A005Bul, L"object variable not set"}};
    for (const auto& known : kNames) {
        if (known.status == static_cast<unsigned long>(status)) {
            return text + L" (" + known.name + L")";
        }
    }
    return text;
}

}  // namespace brevon::demo

#pragma once
// A line the add-in writes to the debugger output when a call of the host's fails inside it:
//   "DI4300BrevonAddIn: OnFileChanged failed with 0x80070005 while deleting the part-change
//    file, raised at addin/PartChange.cpp:50"
//   "DI4300BrevonAddIn: Creating Scripting.FileSystemObject failed with 0x80040154: the
//    add-in's own file-system object serves instead"
#include <cstdint>
#include <optional>
#include <string>

namespace brevon::check {

struct AddInDebugLine {
    std::wstring operation;  // what the host called, or what the add-in tried ("OnFileChanged")
    std::uint32_t status = 0;
    std::wstring doing;     // "deleting the part-change file"; empty when not said
    std::wstring detail;    // the text after ": "; empty when the line has none
    std::wstring raisedAt;  // "addin/PartChange.cpp:50"; empty when the line has none
};

// The line (without its line end) when it is one of `module`'s failure lines; nothing for
// any other program's line or any other shape.
std::optional<AddInDebugLine> ParseAddInDebugLine(const std::wstring& line,
                                                  const std::wstring& module);

// The line the add-in writes when a named part opens no document although no call failed:
//   "DI4300BrevonAddIn: part P999 not opened: no document C:\Parts\P999\P999.pwi"
//   "DI4300BrevonAddIn: part ..\P1 not opened: its document leads out of the parts directory:
//    C:\Parts\..\P1\..\P1.pwi"
// Control characters of the name and path arrive as "?".
struct PartNotOpenedLine {
    enum class Reason { NoDocument, OutsidePartsDirectory };
    std::wstring part;
    Reason reason = Reason::NoDocument;
    std::wstring document;
    // The parts directory as the document path begins with it (the add-in builds
    // <directory>\<part>\<part>.pwi); nothing when the path does not end so, as in a line cut
    // short.
    std::optional<std::wstring> partsDirectory;
};

// The line (without its line end) when it is one of `module`'s not-opened lines; nothing for
// any other line.
std::optional<PartNotOpenedLine> ParsePartNotOpenedLine(const std::wstring& line,
                                                        const std::wstring& module);

}  // namespace brevon::check

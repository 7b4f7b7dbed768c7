#include "check/FailureAdvice.h"

#include <cstdio>

#include "check/PartChangeFileTracker.h"

namespace brevon::check {

namespace {

enum class Kind { Any, Denied, NotFound, InUse, Incomplete, Unreachable, OutOfMemory, HostGone };

struct StatusWords {
    std::uint32_t status;
    Kind kind;
    const wchar_t* words;
};

constexpr StatusWords kStatuses[] = {
    {0x80070005u, Kind::Denied, L"access denied"},
    {0x800A0046u, Kind::Denied, L"permission denied"},
    {0x80070002u, Kind::NotFound, L"file not found"},
    {0x800A0035u, Kind::NotFound, L"file not found"},
    {0x80070003u, Kind::NotFound, L"path not found"},
    {0x800A004Cu, Kind::NotFound, L"path not found"},
    {0x80070020u, Kind::InUse, L"the file is in use by another program"},
    {0x80070021u, Kind::InUse, L"part of the file is locked by another program"},
    {0x80070057u, Kind::Incomplete, L"invalid argument"},
    {0x80070035u, Kind::Unreachable, L"the network path was not found"},
    {0x80070043u, Kind::Unreachable, L"the network name cannot be found"},
    {0x80070015u, Kind::Unreachable, L"the device is not ready"},
    {0x800A0044u, Kind::Unreachable, L"device unavailable"},
    {0x800A0047u, Kind::Unreachable, L"disk not ready"},
    {0x800A0039u, Kind::Unreachable, L"device input/output error"},
    {0x8007000Eu, Kind::OutOfMemory, L"out of memory"},
    {0x80010108u, Kind::HostGone, L"the object has disconnected from its clients"},
    {0x800706BAu, Kind::HostGone, L"the server is unavailable"},
    {0x800706BEu, Kind::HostGone, L"the remote procedure call failed"},
    {0x80040154u, Kind::Any, L"class not registered"},
    {0x80004005u, Kind::Any, L"unspecified failure"},
    {0x8000FFFFu, Kind::Any, L"unexpected failure"},
    {0x80004001u, Kind::Any, L"not implemented"},
    {0x800A005Bu, Kind::Any, L"object variable not set"},
    {0x8002000Eu, Kind::Any, L"invalid number of arguments"},
    {0x80020003u, Kind::Any, L"member not found"},
};

Kind KindOf(std::uint32_t status) {
    for (const StatusWords& known : kStatuses)
        if (known.status == status) return known.kind;
    return Kind::Any;
}

// One row per thing the add-in does and kind of failure; the first row that fits counts,
// so a row of Kind::Any comes after the rows of its kinds. {file} is the part-change file,
// {folder} its folder.
struct Row {
    const wchar_t* doing;
    Kind kind;
    const wchar_t* says;
    const wchar_t* advice;
};

constexpr wchar_t kInUseAdvice[] =
    L"Another program holds {file} open: usually the arm software while it writes, or a virus "
    L"scanner. If it keeps happening, have the Armdata folder left out of scanning.";
constexpr wchar_t kOwnCheck[] =
    L"Run BrevonCheck without --watch: it shows the arm software's entry, its folders and "
    L"the parts directory.";
constexpr wchar_t kHostRefused[] =
    L"Restart the host. If it stays, remove Brevon from the host's list of add-ins and add it "
    L"again, or repair PowerINSPECT.";

constexpr Row kRows[] = {
    {L"deleting the part-change file", Kind::Denied,
     L"the add-in read the part-change file but could not delete it",
     L"Give the user who runs the host the right to delete files in {folder} (folder "
     L"Properties, Security: Modify, or at least Delete subfolders and files), and clear the "
     L"read-only attribute of {file}. Until then every part change fails here."},
    {L"deleting the part-change file left from before", Kind::Denied,
     L"the add-in could not delete a part-change file left from before, and did not connect",
     L"Give the user who runs the host the right to delete files in {folder}, clear the "
     L"read-only attribute of {file}, then restart the host."},
    {L"deleting the part-change file", Kind::InUse,
     L"the add-in read the part-change file but could not delete it", kInUseAdvice},
    {L"reading the part-change file", Kind::InUse,
     L"the add-in could not read the part-change file", kInUseAdvice},
    {L"reading the part-change file", Kind::Denied,
     L"the add-in could not read the part-change file",
     L"Give the user who runs the host the right to read files in {folder}."},
    {L"reading the part name", Kind::Incomplete,
     L"the part-change file held no complete line yet (no carriage return after the part "
     L"name), so the add-in left it to read at the next change",
     L"Nothing, if the part opens a moment later. If it never does, the arm software writes "
     L"the line without its CR LF or in another encoding: BrevonCheck without --watch shows "
     L"the waiting file's encoding and the part name read from it."},
    {L"looking up the part-change file", Kind::Any,
     L"the add-in could not find the arm software's part-change file", kOwnCheck},
    {L"starting the file watcher", Kind::Any,
     L"the host's file watcher could not be started on the part-change file: no part change "
     L"will reach the add-in",
     L"Check that {folder} exists and that the user may read it (BrevonCheck without "
     L"--watch); repair PowerINSPECT if it stays."},
    {L"looking for the part document", Kind::Denied,
     L"the add-in may not look into the parts directory",
     L"Give the user who runs the host the right to read the parts directory."},
    {L"looking for the part document", Kind::Any,
     L"the parts directory or the part's folder could not be reached",
     L"Check the parts directory: a network drive that is not connected, or a server that is "
     L"asleep. BrevonCheck without --watch shows it and how long it takes to answer."},
    {L"loading the parts directory", Kind::Any,
     L"the add-in could not load the parts directory setting", kOwnCheck},
    {L"looking for the parts directory", Kind::Any,
     L"the add-in could not look for the parts directory", kOwnCheck},
    {L"asking for the parts directory", Kind::Any,
     L"the add-in could not ask for the parts directory", kOwnCheck},
    {L"opening the part document", Kind::Any, L"the host could not open the part's document",
     L"Open the document by hand in the host to see the host's own message: it may be "
     L"damaged, of another version, or open elsewhere."},
    {L"running the host's commands", Kind::Any,
     L"the host refused command 35010 or 35005 after opening the document",
     L"Run the commands by hand in the host: a dialog of the host may have been open, or its "
     L"version may not offer them."},
    {L"asking the host for the active document", Kind::Any,
     L"the host did not say which document is active",
     L"Close any dialog that is open in the host; restart the host if it stays."},
    {L"showing the alignment warning", Kind::Any, L"the add-in could not show its warning",
     L"Restart the host."},
    {L"telling that the part document is missing", Kind::Any,
     L"the add-in could not show that the part's document is missing", L"Restart the host."},
    {L"registering the launcher bitmap", Kind::Any,
     L"the host's add-in manager refused the launcher's picture, and the add-in did not "
     L"connect",
     kHostRefused},
    {L"taking the host application", Kind::Any,
     L"the host's add-in manager gave no application, and the add-in did not connect",
     kHostRefused},
    {L"registering the launcher", Kind::Any,
     L"the host's add-in manager refused the launcher, and the add-in did not connect",
     kHostRefused},
    {L"creating the file-system object", Kind::Any,
     L"the add-in could not create its file-system object",
     L"Restart the host; if it stays, send this line to Brevon's support."},
};

std::wstring When(const std::wstring& operation) {
    if (operation == L"OnFileChanged") return L"At a part change, ";
    if (operation == L"OnConnect") return L"While connecting, ";
    if (operation == L"OnDisconnect") return L"While disconnecting, ";
    return L"In " + operation + L", ";
}

std::wstring Replaced(std::wstring text, const std::wstring& marker, const std::wstring& by) {
    for (std::size_t at; (at = text.find(marker)) != std::wstring::npos;)
        text.replace(at, marker.size(), by);
    return text;
}

std::wstring AdviceFor(const wchar_t* advice, const std::wstring& file) {
    const std::size_t separator = file.find_last_of(L"\\/");
    const std::wstring folder =
        separator == std::wstring::npos ? std::wstring(L"its folder") : file.substr(0, separator);
    return Replaced(Replaced(advice, L"{file}", file), L"{folder}", folder);
}

// The check's own option for the part, quoted where the name needs it on a command line.
std::wstring PartCheck(const std::wstring& part) {
    const bool quoted = part.find_first_of(L" \t&|<>^") != std::wstring::npos;
    return L"BrevonCheck --part " + (quoted ? L"\"" + part + L"\"" : part);
}

}  // namespace

FailureExplained ExplainPartNotOpened(const PartNotOpenedLine& line, const PartPlaces& places,
                                      std::int64_t boundMilliseconds) {
    const std::wstring when = L"At a part change, part " + line.part + L" was not opened: ";
    const std::wstring& document = line.document;
    const std::wstring documentName = line.part + L".pwi";
    if (!line.partsDirectory)
        return {when + L"there is no document " + document + L".",
                PartCheck(line.part) +
                    L" shows the document the add-in looks for, and whether it is there."};
    const std::wstring directory = line.partsDirectory->empty() ? L"\"\"" : *line.partsDirectory;
    if (line.reason == PartNotOpenedLine::Reason::OutsidePartsDirectory)
        return {when + L"its name leads out of the parts directory " + directory +
                    L" (or makes a path too long), and the add-in opens no document outside it (" +
                    document + L").",
                L"The arm software sent a name with a folder or a drive in it: have it send the "
                L"part's name alone, as its folder in the parts directory is named."};
    const std::wstring folder = document.substr(0, document.size() - documentName.size() - 1);
    if (!places.directoryExists)
        return {when + L"there is no document " + document + L", and the parts directory " +
                    directory + L" did not answer within " + DurationText(boundMilliseconds) +
                    L" when the watch asked it.",
                L"Check the network connection and the server that holds the parts directory (a "
                L"drive that is mapped but not connected, a server asleep), or set a parts "
                L"directory on a drive that answers."};
    if (!*places.directoryExists)
        return {when + L"the parts directory " + directory +
                    L" does not exist, so there is no document " + document + L".",
                L"The parts directory is the one set for the user who runs the host. If it is on "
                L"a drive that is not connected, connect it; else start the host as that user: "
                L"the add-in asks for the folder. BrevonCheck without --watch shows the parts "
                L"directory."};
    if (!places.folderExists)
        return {when + L"the parts directory " + directory + L" has no folder " + line.part +
                    L", so there is no document " + document + L".",
                L"Check the part name the arm software sends (" + line.part +
                    L"). If it is right, make the part's folder " + folder +
                    L" and save the part's inspection document in it as " + documentName + L"."};
    if (!places.documentExists)
        return {when + L"its folder " + folder + L" holds no document " + documentName + L" (" +
                    document + L").",
                L"Save the part's inspection document as " + document +
                    L": the add-in opens the document named after the part. " +
                    PartCheck(line.part) + L" shows what the add-in looks for."};
    return {when + L"there was no document " + document + L" at the part change; there is one now.",
            L"Name the part again: the document came after the part change. If it still does not "
            L"open, the host's user may not see it: run " +
                PartCheck(line.part) + L" as that user."};
}

std::wstring StatusInWords(std::uint32_t status) {
    for (const StatusWords& known : kStatuses)
        if (known.status == status) return known.words;
    char digits[16];
    std::snprintf(digits, sizeof digits, "0x%08X", static_cast<unsigned>(status));
    return L"status " + std::wstring(digits, digits + 10);
}

FailureExplained ExplainFailure(const AddInDebugLine& line, const std::wstring& partChangeFile) {
    const std::wstring words = StatusInWords(line.status);
    const Kind kind = KindOf(line.status);
    if (line.operation == L"Creating Scripting.FileSystemObject")
        return {L"The scripting runtime's file-system object cannot be created here (" + words +
                    L"): the add-in uses its own file services.",
                {},
                false};
    const std::wstring when = When(line.operation);
    if (kind == Kind::OutOfMemory)
        return {when + L"the host ran out of memory (" + words + L").",
                L"Close documents in the host, or restart it."};
    if (kind == Kind::HostGone)
        return {when + L"the host stopped answering (" + words + L").", L"Restart the host."};
    for (const Row& row : kRows) {
        if (line.doing == row.doing && (row.kind == Kind::Any || row.kind == kind))
            return {when + row.says + L": " + words + L".", AdviceFor(row.advice, partChangeFile)};
    }
    if (line.doing.empty() && line.operation == L"OnFileChanged" && line.status == 0x8002000Eu)
        return {L"The host's file watcher sent an event without its argument (" + words +
                    L"): the host's toolbox is not the one the add-in expects.",
                L"Repair or update PowerINSPECT."};
    std::wstring says = when + L"the add-in failed";
    if (!line.doing.empty()) says += L" while " + line.doing;
    if (!line.detail.empty()) says += L" (" + line.detail + L")";
    return {says + L": " + words + L".", L"Note the time and send this line to Brevon's support."};
}

}  // namespace brevon::check

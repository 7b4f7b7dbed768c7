#include "catalogue/FailureMessage.h"

#include "core/Digits.h"

namespace brevon::catalogue {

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

// One row per thing the add-in does and kind of failure; the first row that fits counts, so a
// row of Kind::Any comes after the rows of its kinds.
struct Row {
    const wchar_t* doing;
    Kind kind;
    Message message;
};

constexpr Row kRows[] = {
    {L"deleting the part-change file", Kind::Denied, Message::kPartChangeFileNotDeleted},
    {L"deleting the part-change file left from before", Kind::Denied, Message::kLeftoverNotDeleted},
    {L"deleting the part-change file", Kind::InUse, Message::kPartChangeFileInUseAtDelete},
    {L"reading the part-change file", Kind::InUse, Message::kPartChangeFileInUseAtRead},
    {L"reading the part-change file", Kind::Denied, Message::kPartChangeFileNotReadable},
    {L"reading the part name", Kind::Incomplete, Message::kPartNameIncomplete},
    {L"looking up the part-change file", Kind::Any, Message::kPartChangeFileNotFound},
    {L"starting the file watcher", Kind::Any, Message::kWatcherNotStarted},
    {L"looking for the part document", Kind::Denied, Message::kPartDocumentDenied},
    {L"looking for the part document", Kind::Any, Message::kPartDocumentUnreachable},
    {L"loading the parts directory", Kind::Any, Message::kPartsDirectoryNotLoaded},
    {L"looking for the parts directory", Kind::Any, Message::kPartsDirectoryNotLookedFor},
    {L"asking for the parts directory", Kind::Any, Message::kPartsDirectoryNotAsked},
    {L"opening the part document", Kind::Any, Message::kDocumentNotOpenedByHost},
    {L"running the host's commands", Kind::Any, Message::kHostCommandsRefused},
    {L"asking the host for the active document", Kind::Any, Message::kActiveDocumentUnknown},
    {L"showing the alignment warning", Kind::Any, Message::kAlignmentWarningNotShown},
    {L"telling that the part document is missing", Kind::Any, Message::kMissingDocumentNotShown},
    {L"registering the launcher bitmap", Kind::Any, Message::kLauncherBitmapRefused},
    {L"taking the host application", Kind::Any, Message::kHostApplicationNotGiven},
    {L"registering the launcher", Kind::Any, Message::kLauncherRefused},
    {L"creating the file-system object", Kind::Any, Message::kFileSystemObjectNotCreated},
};

constexpr wchar_t kScriptingFallbackOperation[] = L"Creating Scripting.FileSystemObject";

std::wstring When(const std::wstring& operation) {
    if (operation == L"OnFileChanged") return L"At a part change,";
    if (operation == L"OnConnect") return L"While connecting,";
    if (operation == L"OnDisconnect") return L"While disconnecting,";
    return L"In " + operation + L",";
}

std::wstring FolderOf(const std::wstring& file) {
    const std::size_t separator = file.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring(L"its folder")
                                           : file.substr(0, separator);
}

}  // namespace

std::wstring StatusInWords(std::uint32_t status) {
    for (const StatusWords& known : kStatuses)
        if (known.status == status) return known.words;
    return L"status " + StatusCode(status);
}

std::wstring StatusCode(std::uint32_t status) {
    const HexDigits digits(status);
    return std::wstring(digits.text, digits.text + 10);
}

Message MessageForFailure(const FailureFacts& failure) {
    if (failure.operation == kScriptingFallbackOperation) return Message::kScriptingFallback;
    const Kind kind = KindOf(failure.status);
    if (kind == Kind::OutOfMemory) return Message::kOutOfMemory;
    if (kind == Kind::HostGone) return Message::kHostGone;
    for (const Row& row : kRows) {
        if (failure.doing == row.doing && (row.kind == Kind::Any || row.kind == kind))
            return row.message;
    }
    if (failure.doing.empty() && failure.operation == L"OnFileChanged" &&
        failure.status == 0x8002000Eu)
        return Message::kWatcherEventWithoutArgument;
    if (!failure.doing.empty()) return Message::kFailedWhile;
    if (!failure.detail.empty()) return Message::kFailedWithDetail;
    return Message::kFailed;
}

MessageInserts FailureInserts(const FailureFacts& failure, const std::wstring& partChangeFile) {
    MessageInserts inserts;
    inserts[0] = When(failure.operation);
    inserts[1] = StatusInWords(failure.status);
    inserts[2] = StatusCode(failure.status);
    inserts[3] = failure.doing;
    inserts[4] = failure.raisedAt.empty() ? failure.detail : failure.raisedAt;
    inserts[5] = partChangeFile;
    inserts[6] = FolderOf(partChangeFile);
    return inserts;
}

MessageInserts PartInserts(const std::wstring& partName, const std::wstring& documentPath) {
    MessageInserts inserts;
    inserts[0] = When(L"OnFileChanged");
    inserts[7] = partName;
    inserts[8] = documentPath;
    return inserts;
}

}  // namespace brevon::catalogue

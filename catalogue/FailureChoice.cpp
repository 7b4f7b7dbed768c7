// Which message of the catalogue tells of a failure: the add-in's choice, made without memory,
// and the station check's over the same tables.
#include "catalogue/FailureMessage.h"

namespace brevon::catalogue {

namespace {

enum class Kind { Any, Denied, NotFound, InUse, Incomplete, Unreachable, OutOfMemory, HostGone };

struct StatusWords {
    std::uint32_t status;
    Kind kind;
    const char* words;  // narrow, to keep the module small
};

constexpr StatusWords kStatuses[] = {
    {0x80070005u, Kind::Denied, "access denied"},
    {0x800A0046u, Kind::Denied, "permission denied"},
    {0x80070002u, Kind::NotFound, "file not found"},
    {0x800A0035u, Kind::NotFound, "file not found"},
    {0x80070003u, Kind::NotFound, "path not found"},
    {0x800A004Cu, Kind::NotFound, "path not found"},
    {0x80070020u, Kind::InUse, "the file is in use by another program"},
    {0x80070021u, Kind::InUse, "part of the file is locked by another program"},
    {0x80070057u, Kind::Incomplete, "invalid argument"},
    {0x80070035u, Kind::Unreachable, "the network path was not found"},
    {0x80070043u, Kind::Unreachable, "the network name cannot be found"},
    {0x80070015u, Kind::Unreachable, "the device is not ready"},
    {0x800A0044u, Kind::Unreachable, "device unavailable"},
    {0x800A0047u, Kind::Unreachable, "disk not ready"},
    {0x800A0039u, Kind::Unreachable, "device input/output error"},
    {0x8007000Eu, Kind::OutOfMemory, "out of memory"},
    {0x80010108u, Kind::HostGone, "the object has disconnected from its clients"},
    {0x800706BAu, Kind::HostGone, "the server is unavailable"},
    {0x800706BEu, Kind::HostGone, "the remote procedure call failed"},
    {0x80040154u, Kind::Any, "class not registered"},
    {0x80004005u, Kind::Any, "unspecified failure"},
    {0x8000FFFFu, Kind::Any, "unexpected failure"},
    {0x80004001u, Kind::Any, "not implemented"},
    {0x800A005Bu, Kind::Any, "object variable not set"},
    {0x8002000Eu, Kind::Any, "invalid number of arguments"},
    {0x80020003u, Kind::Any, "member not found"},
};

Kind KindOf(std::uint32_t status) noexcept {
    for (const StatusWords& known : kStatuses)
        if (known.status == status) return known.kind;
    return Kind::Any;
}

// One row per thing the add-in does and kind of failure; the first row that fits counts, so a
// row of Kind::Any comes after the rows of its kinds.
struct Row {
    const char* doing;
    Kind kind;
    Message message;
};

constexpr Row kRows[] = {
    {"deleting the part-change file", Kind::Denied, Message::kPartChangeFileNotDeleted},
    {"deleting the part-change file left from before", Kind::Denied, Message::kLeftoverNotDeleted},
    {"deleting the part-change file", Kind::InUse, Message::kPartChangeFileInUseAtDelete},
    {"reading the part-change file", Kind::InUse, Message::kPartChangeFileInUseAtRead},
    {"reading the part-change file", Kind::Denied, Message::kPartChangeFileNotReadable},
    {"reading the part name", Kind::Incomplete, Message::kPartNameIncomplete},
    {"looking up the part-change file", Kind::Any, Message::kPartChangeFileNotFound},
    {"starting the file watcher", Kind::Any, Message::kWatcherNotStarted},
    {"looking for the part document", Kind::Denied, Message::kPartDocumentDenied},
    {"looking for the part document", Kind::Any, Message::kPartDocumentUnreachable},
    {"loading the parts directory", Kind::Any, Message::kPartsDirectoryNotLoaded},
    {"looking for the parts directory", Kind::Any, Message::kPartsDirectoryNotLookedFor},
    {"asking for the parts directory", Kind::Any, Message::kPartsDirectoryNotAsked},
    {"opening the part document", Kind::Any, Message::kDocumentNotOpenedByHost},
    {"running the host's commands", Kind::Any, Message::kHostCommandsRefused},
    {"asking the host for the active document", Kind::Any, Message::kActiveDocumentUnknown},
    {"showing the alignment warning", Kind::Any, Message::kAlignmentWarningNotShown},
    {"telling that the part document is missing", Kind::Any, Message::kMissingDocumentNotShown},
    {"registering the launcher bitmap", Kind::Any, Message::kLauncherBitmapRefused},
    {"taking the host application", Kind::Any, Message::kHostApplicationNotGiven},
    {"registering the launcher", Kind::Any, Message::kLauncherRefused},
    {"creating the file-system object", Kind::Any, Message::kFileSystemObjectNotCreated},
};

constexpr wchar_t kScriptingFallbackOperation[] = L"Creating Scripting.FileSystemObject";

// Our step texts are ASCII.
template <typename Character>
bool SameText(const char* ascii, const Character* text, std::size_t length) noexcept {
    for (std::size_t at = 0; at < length; ++at, ++ascii)
        if (*ascii == '\0' || static_cast<Character>(*ascii) != text[at]) return false;
    return *ascii == '\0';
}

template <typename Character>
Message Chosen(std::wstring_view operation, std::uint32_t status, const Character* doing,
               std::size_t doingLength, bool hasDetail) noexcept {
    if (operation == kScriptingFallbackOperation) return Message::kScriptingFallback;
    const Kind kind = KindOf(status);
    if (kind == Kind::OutOfMemory) return Message::kOutOfMemory;
    if (kind == Kind::HostGone) return Message::kHostGone;
    for (const Row& row : kRows) {
        if (SameText(row.doing, doing, doingLength) && (row.kind == Kind::Any || row.kind == kind))
            return row.message;
    }
    if (doingLength == 0 && operation == L"OnFileChanged" && status == 0x8002000Eu)
        return Message::kWatcherEventWithoutArgument;
    if (doingLength != 0) return Message::kFailedWhile;
    if (hasDetail) return Message::kFailedWithDetail;
    return Message::kFailed;
}

}  // namespace

Message MessageForFailure(std::wstring_view operation, std::uint32_t status, const char* doing,
                          bool hasDetail) noexcept {
    return Chosen(operation, status, doing, std::char_traits<char>::length(doing), hasDetail);
}

Message MessageForFailure(const FailureFacts& failure) {
    return Chosen(failure.operation, failure.status, failure.doing.data(), failure.doing.size(),
                  !failure.detail.empty());
}

const wchar_t* WhenOf(std::wstring_view operation) noexcept {
    if (operation == L"OnFileChanged") return L"At a part change,";
    if (operation == L"OnConnect") return L"While connecting,";
    if (operation == L"OnDisconnect") return L"While disconnecting,";
    return nullptr;
}

const char* KnownStatusWords(std::uint32_t status) noexcept {
    for (const StatusWords& known : kStatuses)
        if (known.status == status) return known.words;
    return nullptr;
}

}  // namespace brevon::catalogue

#include "check/FailureAdvice.h"

#include "catalogue/MessageText.h"
#include "check/PartChangeFileTracker.h"

namespace brevon::check {

namespace {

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
        return {catalogue::SplitAdvice(
                    catalogue::FormattedMessage(catalogue::Message::kPartNotOpenedNoDocument,
                                                catalogue::PartInserts(line.part, document)))
                    .says,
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
    return catalogue::StatusInWords(status);
}

// The add-in's own message for the failure (catalogue/BrevonMessages.mc), as its event says it.
FailureExplained ExplainFailure(const AddInDebugLine& line, const std::wstring& partChangeFile) {
    const catalogue::FailureFacts failure{line.operation, line.status, line.doing, line.detail,
                                          line.raisedAt};
    const catalogue::Message message = catalogue::MessageForFailure(failure);
    const catalogue::SaysAndAdvice told = catalogue::SplitAdvice(
        catalogue::FormattedMessage(message, catalogue::FailureInserts(failure, partChangeFile)));
    return {told.says, told.advice, message != catalogue::Message::kScriptingFallback};
}

}  // namespace brevon::check

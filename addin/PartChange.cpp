// FW_OnFileChanged: reads the part the arm software names and opens its document.
#include <memory>
#include <string>

#include "addin/PartChangeFile.h"
#include "addin/PartDocumentContainment.h"
#include "addin/cBrevon.h"
#include "lookup/mRegistryStuff.h"
#include "core/Failure.h"
#include "core/Held.h"

namespace brevon {
namespace {

constexpr wchar_t kWarningTitle[] = L"WARNING!";
constexpr wchar_t kWarningText[] = L"WARNING!\r\nANY PREVIOUSLY MADE ALIGNMENTS ARE INVALID!";
constexpr wchar_t kMissingDocumentTitle[] = L"Error";
constexpr wchar_t kMissingDocumentPrefix[] = L"Cannot Find The Folder ";

constexpr std::int32_t kFirstCommand = 35010;
constexpr std::int32_t kSecondCommand = 35005;

}  // namespace

void cBrevon::FW_OnFileChanged(std::int32_t) {
    // Paths are copied into each call, since a call on the host may pump messages too.
    const auto deleteIfPresent = [this] {
        Doing("deleting the part-change file", [this] {
            const std::wstring path = sBvnPath;
            if (Held(pFileSystem)->FileExists(path)) Held(pFileSystem)->RemoveFile(path);
        });
    };

    Doing("creating the file-system object",
          [this] { pFileSystem = ports_.fileSystems.Create(); });

    const std::wstring content = Doing("reading the part-change file", [this] {
        const std::wstring path = sBvnPath;
        return Held(pFileSystem)->FileExists(path) ? Held(pFileSystem)->ReadAllText(path)
                                                   : std::wstring();
    });
    if (content.empty()) {
        // Absent or empty alike: a file that appeared meanwhile goes unread.
        deleteIfPresent();
        return;
    }

    const std::wstring partName =
        Doing("reading the part name", [&] { return PartNameFromContent(content); });
    Doing("deleting the part-change file",
          [this] { Held(pFileSystem)->RemoveFile(std::wstring(sBvnPath)); });
    if (IsMoveKeyword(partName)) return;

    enum class Active { None, ThisPart, Other };
    const Active active = Doing("asking the host for the active document", [&] {
        if (!Held(pHostApp)->HasActiveDocument()) return Active::None;
        return Held(pHostApp)->ActiveDocumentName() == PartDocumentName(partName)
                   ? Active::ThisPart
                   : Active::Other;
    });
    if (active == Active::ThisPart) {
        deleteIfPresent();
        return;
    }
    if (active == Active::Other) {
        Doing("showing the alignment warning", [this] {
            ports_.boxes.Show(kWarningText, kWarningTitle, MessageIcon::Exclamation);
        });
    }

    const std::wstring partDirectory = mRegistryStuff::sPartDirectory();
    sPartFilePath = PartDocumentPath(partDirectory, partName);
    // A document outside the parts directory, or a path too long to name one, opens nothing,
    // as if the document were missing. Only this decision resolves the path: the test, the
    // open and the box take it as built.
    const bool contained = Doing("looking for the part document", [&] {
        return IsPartDocumentContained(partDirectory, partName, ports_.fullPaths);
    });
    const bool documentFound = contained && Doing("looking for the part document", [this] {
        return Held(pFileSystem)->FileExists(std::wstring(sPartFilePath));
    });
    if (documentFound) {
        Doing("opening the part document",
              [this] { Held(pHostApp)->OpenDocument(std::wstring(sPartFilePath)); });
        Doing("running the host's commands", [this] {
            Held(pHostApp)->RunCommand(kFirstCommand);
            Held(pHostApp)->RunCommand(kSecondCommand);
        });
        ports_.diagnostics.PartOpened(partName, sPartFilePath);
        return;
    }

    // Said before the box, which may stay open for a long time.
    ports_.diagnostics.PartNotOpened(
        partName, sPartFilePath,
        contained ? UnopenedReason::NoDocument : UnopenedReason::OutsidePartsDirectory);
    Doing("telling that the part document is missing", [this] {
        // A path of millions of characters would keep the platform laying out the box.
        ports_.boxes.Show(kMissingDocumentPrefix + PathAsShown(sPartFilePath),
                          kMissingDocumentTitle, MessageIcon::Exclamation);
    });
    deleteIfPresent();
}

}  // namespace brevon

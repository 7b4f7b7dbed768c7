// FW_OnFileChanged: reads the part the arm software names and opens its document.
#include <memory>
#include <string>

#include "addin/PartChangeFile.h"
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
        const std::wstring path = sBvnPath;
        if (Held(pFileSystem)->FileExists(path)) Held(pFileSystem)->RemoveFile(path);
    };

    pFileSystem = ports_.fileSystems.Create();

    std::wstring content;
    if (const std::wstring path = sBvnPath; Held(pFileSystem)->FileExists(path)) {
        content = Held(pFileSystem)->ReadAllText(path);
    }
    if (content.empty()) {
        // Absent or empty alike: a file that appeared meanwhile goes unread.
        deleteIfPresent();
        return;
    }

    const std::wstring partName = PartNameFromContent(content);
    Held(pFileSystem)->RemoveFile(std::wstring(sBvnPath));
    if (IsMoveKeyword(partName)) return;

    if (Held(pHostApp)->HasActiveDocument()) {
        if (Held(pHostApp)->ActiveDocumentName() == PartDocumentName(partName)) {
            deleteIfPresent();
            return;
        }
        ports_.boxes.Show(kWarningText, kWarningTitle, MessageIcon::Exclamation);
    }

    sPartFilePath = PartDocumentPath(mRegistryStuff::sPartDirectory(), partName);
    // A name that would lead out of its own folder opens nothing, as if its document were
    // missing.
    if (IsSafePartName(partName) && Held(pFileSystem)->FileExists(std::wstring(sPartFilePath))) {
        Held(pHostApp)->OpenDocument(std::wstring(sPartFilePath));
        Held(pHostApp)->RunCommand(kFirstCommand);
        Held(pHostApp)->RunCommand(kSecondCommand);
        return;
    }

    ports_.boxes.Show(kMissingDocumentPrefix + sPartFilePath, kMissingDocumentTitle,
                      MessageIcon::Exclamation);
    deleteIfPresent();
}

}  // namespace brevon

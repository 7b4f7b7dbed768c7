// Connecting and disconnecting the add-in object.
#include "addin/cBrevon.h"

#include <memory>
#include <string>

#include "lookup/mRegistryStuff.h"
#include "core/Failure.h"
#include "core/Held.h"
#include "identity/Identity.h"
#include "settings/PartDirectorySetting.h"

namespace brevon {
namespace {

constexpr std::int16_t kLauncherBitmapId = BREVON_LAUNCHER_BITMAP_ID;
constexpr wchar_t kLauncherText[] = L"Brevon\r\nLaunches Brevon Add-In";
constexpr wchar_t kLauncherCaption[] = L"Brevon";
constexpr std::int32_t kLauncherReserved = 0;
constexpr std::int32_t kWatchFlags = 0;

constexpr wchar_t kMissingFolderTitle[] = L"Error";
constexpr wchar_t kMissingFolderText[] =
    L"Cannot Find the Parts Directory.\r\nPlease Locate the Directory";

}  // namespace

cBrevon::cBrevon(Ports ports) : ports_(ports) {}

// Members go in reverse order, so the watcher (and with it the subscription) goes first.
cBrevon::~cBrevon() = default;

bool cBrevon::IPowerSolutionAddIn_OnConnect(AddInManager& pAddInManager, bool /*bFirstTime*/,
                                            std::int32_t cookie) {
    lCookie = cookie;
    Doing("registering the launcher bitmap",
          [&] { pAddInManager.SetLauncherBitmap(kLauncherBitmapId, lCookie); });
    Doing("taking the host application", [&] { pHostApp = pAddInManager.GetApplication(); });
    Doing("registering the launcher", [&] {
        pAddInManager.AddLauncher(kLauncherText, kLauncherCaption, kLauncherReserved, lCookie);
    });
    Doing("creating the file-system object",
          [this] { pFileSystem = ports_.fileSystems.Create(); });

    // A failed lookup has told the user already; the empty path names no file.
    sBvnPath = Doing("looking up the part-change file",
                     [this] { return mRegistryStuff::GetBvnPath(ports_.registry, ports_.boxes); });

    Doing("starting the file watcher", [this] {
        // Storing the new watcher releases the previous one, ending its events.
        FW = ports_.watchers.Create(*this);
        Require(FW).Watch(std::wstring(sBvnPath), kWatchFlags);
    });

    Doing("loading the parts directory", [this] {
        mRegistryStuff::sPartDirectory() = LoadPartDirectory(ports_.settings);
    });
    const bool folderMissing = Doing("looking for the parts directory", [this] {
        return !Held(pFileSystem)->FolderExists(std::wstring(mRegistryStuff::sPartDirectory()));
    });
    if (folderMissing) {
        Doing("asking for the parts directory", [this] {
            ports_.boxes.Show(kMissingFolderText, kMissingFolderTitle, MessageIcon::Information);
            // On OK the dialog replaces the parts directory and the setting itself. Whatever
            // the user did, the folder is not tested again.
            ports_.dialog.ShowModal();
        });
    }

    // A part-change file from before names no part to open now: it goes unread. Events
    // during the box or the dialog may have replaced the file-system object, and that
    // one is used and released here.
    Doing("deleting the part-change file left from before", [this] {
        if (const std::wstring path = sBvnPath; Held(pFileSystem)->FileExists(path)) {
            Held(pFileSystem)->RemoveFile(path);
        }
    });
    pFileSystem.reset();
    return true;
}

void cBrevon::IPowerSolutionAddIn_OnDisconnect(bool /*bLastTime*/) {
    pHostApp.reset();
    pFileSystem.reset();
    FW.reset();  // no call on the watcher first: releasing it ends its events
    mRegistryStuff::sPartDirectory().clear();
    sBvnPath.clear();
}

void cBrevon::IPowerSolutionAddIn_OnResetUserInterface() {}

}  // namespace brevon

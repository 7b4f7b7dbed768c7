#pragma once
// The add-in object: connection lifecycle and the part-change handler.
#include <cstdint>
#include <memory>
#include <string>

#include "host/AddInManager.h"
#include "host/FileWatcher.h"
#include "host/HostApplication.h"
#include "platform/Diagnostics.h"
#include "platform/FileSystem.h"
#include "platform/FullPaths.h"
#include "platform/MessageBoxes.h"
#include "platform/Registry.h"
#include "platform/SettingsStore.h"
#include "settings/AppSettingsDialog.h"

namespace brevon {

class cBrevon final : public FileWatcherEvents {
  public:
    // What the add-in reaches the outside world through; all outlive the object.
    struct Ports {
        MessageBoxes& boxes;
        Registry& registry;
        SettingsStore& settings;
        AppSettingsDialog& dialog;
        FileSystemFactory& fileSystems;
        FileWatcherFactory& watchers;
        // The platform's own unless a caller passes another (the tests do).
        FullPaths& fullPaths = PlatformFullPaths();
        Diagnostics& diagnostics = PlatformDiagnostics();
    };

    explicit cBrevon(Ports ports);
    cBrevon(const cBrevon&) = delete;
    cBrevon& operator=(const cBrevon&) = delete;
    ~cBrevon();

    // Failures leave as brevon::Failure; the COM layer turns them into status codes.
    bool IPowerSolutionAddIn_OnConnect(AddInManager& pAddInManager, bool bFirstTime,
                                       std::int32_t cookie);
    void IPowerSolutionAddIn_OnDisconnect(bool bLastTime);
    void IPowerSolutionAddIn_OnResetUserInterface();
    void FW_OnFileChanged(std::int32_t ChangeType);

    // The public property of the default interface.
    std::wstring sBvnPath;

    // Read-only views of the private members, for the tests.
    const HostApplication* HostApp() const { return pHostApp.get(); }
    const FileSystem* HeldFileSystem() const { return pFileSystem.get(); }
    const FileWatcher* Watcher() const { return FW.get(); }
    const std::wstring& PartFilePath() const { return sPartFilePath; }
    std::int32_t Cookie() const { return lCookie; }

  private:
    void OnFileChanged(std::int32_t changeType) override { FW_OnFileChanged(changeType); }

    Ports ports_;
    std::shared_ptr<HostApplication> pHostApp;
    std::shared_ptr<FileSystem> pFileSystem;
    std::wstring sPartFilePath;
    std::int32_t lCookie = 0;
    std::unique_ptr<FileWatcher> FW;
};

}  // namespace brevon

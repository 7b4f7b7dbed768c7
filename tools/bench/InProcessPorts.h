#pragma once
// Ports that answer at once inside this process, so that a handler run costs only the
// add-in's own work and its file operations.
#include <cstdint>
#include <memory>
#include <string>

#include "addin/cBrevon.h"

namespace brevon::bench {

// No document is active; opening and running commands only count.
class QuietHost final : public HostApplication {
  public:
    bool HasActiveDocument() override { return false; }
    std::wstring ActiveDocumentName() override;
    void OpenDocument(const std::wstring& path) override;
    void RunCommand(std::int32_t command) override;

    int opens = 0;
    int commands = 0;
    std::wstring lastOpened;
};

class QuietManager final : public AddInManager {
  public:
    explicit QuietManager(std::shared_ptr<HostApplication> host) : host_(std::move(host)) {}
    void SetLauncherBitmap(std::int16_t, std::int32_t) override {}
    std::shared_ptr<HostApplication> GetApplication() override { return host_; }
    std::int32_t AddLauncher(const std::wstring&, const std::wstring&, std::int32_t,
                             std::int32_t) override {
        return 0;
    }

  private:
    std::shared_ptr<HostApplication> host_;
};

// Never shows a box: a box during a timed run would mean the run took another path.
class RecordedBoxes final : public MessageBoxes {
  public:
    void Show(const std::wstring& text, const std::wstring& title, MessageIcon icon) override;

    int shown = 0;
    std::wstring lastText;
};

// The arm software's entry, naming `folder` for every key.
class FixedRegistry final : public Registry {
  public:
    explicit FixedRegistry(std::wstring folder) : folder_(std::move(folder)) {}
    std::unique_ptr<RegistryKey> OpenLocalMachineKey(const std::wstring& path, RegistryView view,
                                                     KeyOpenFailure* failure) override;

  private:
    std::wstring folder_;
};

// Every setting reads as `value`; saving keeps nothing.
class FixedSettings final : public SettingsStore {
  public:
    explicit FixedSettings(std::wstring value) : value_(std::move(value)) {}
    std::wstring GetSetting(const std::wstring&, const std::wstring&, const std::wstring&,
                            const std::wstring&) override {
        return value_;
    }
    void SaveSetting(const std::wstring&, const std::wstring&, const std::wstring&,
                     const std::wstring&) override {}

  private:
    std::wstring value_;
};

class UnshownDialog final : public AppSettingsDialog {
  public:
    void ShowModal() override { ++shown; }
    int shown = 0;
};

// Its watchers never raise an event: the benchmark calls the handler itself.
class IdleWatchers final : public FileWatcherFactory {
  public:
    std::unique_ptr<FileWatcher> Create(FileWatcherEvents& events) override;
};

}  // namespace brevon::bench

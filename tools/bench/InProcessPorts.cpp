#include "tools/bench/InProcessPorts.h"

#include <optional>

#include "core/Failure.h"

namespace brevon::bench {
namespace {

class FixedKey final : public RegistryKey {
  public:
    explicit FixedKey(std::wstring folder) : folder_(std::move(folder)) {}
    std::optional<std::wstring> ReadString(const std::wstring&) override { return folder_; }

  private:
    std::wstring folder_;
};

class IdleWatcher final : public FileWatcher {
  public:
    void Watch(const std::wstring&, std::int32_t) override {}
};

}  // namespace

std::wstring QuietHost::ActiveDocumentName() {
    // Only reached when a document is active, which never happens here.
    Fail(kUnexpected);
}

void QuietHost::OpenDocument(const std::wstring& path) {
    ++opens;
    lastOpened = path;
}

void QuietHost::RunCommand(std::int32_t) {
    ++commands;
}

void RecordedBoxes::Show(const std::wstring& text, const std::wstring&, MessageIcon) {
    ++shown;
    lastText = text;
}

std::unique_ptr<RegistryKey> FixedRegistry::OpenLocalMachineKey(const std::wstring&, RegistryView,
                                                                KeyOpenFailure*) {
    return std::make_unique<FixedKey>(folder_);
}

std::unique_ptr<FileWatcher> IdleWatchers::Create(FileWatcherEvents&) {
    return std::make_unique<IdleWatcher>();
}

}  // namespace brevon::bench

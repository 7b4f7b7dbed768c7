// The part-change content through the whole handler, cBrevon::FW_OnFileChanged, on ports whose
// every answer comes from the input: whether a file exists, the text read, the active
// document and its name, and which call fails. After each run the calls it made are checked
// against what the handler promises:
//   - it ends normally or with a Failure, and nothing else escapes;
//   - a document is opened only after its existence test said yes, and only when it lies
//     inside the parts directory (as the platform resolves both) with a path that the
//     platform takes; the two commands follow the open, in order;
//   - the part-change file is deleted only after it was read whole with a finished line, or
//     right after an existence test found it (the clean-ups);
//   - every box is the warning or the missing-document box with the path as built, cut to
//     what a box shows.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin/PartChangeFile.h"
#include "addin/cBrevon.h"
#include "core/Failure.h"
#include "fuzz/FuzzInput.h"
#include "lookup/mRegistryStuff.h"
#include "tests/unit/FakeFullPaths.h"

namespace brevon::fuzz {
namespace {

constexpr wchar_t kArmFolder[] = L"C:\\Orvanis";
constexpr wchar_t kBvnPath[] = L"C:\\Orvanis\\Armdata\\Brevon.txt";
constexpr wchar_t kWarningTitle[] = L"WARNING!";
constexpr wchar_t kWarningText[] = L"WARNING!\r\nANY PREVIOUSLY MADE ALIGNMENTS ARE INVALID!";
constexpr wchar_t kMissingPrefix[] = L"Cannot Find The Folder ";
constexpr Status kInjected = static_cast<Status>(0x800A0039u);

enum class Kind { Create, Exists, Read, Remove, HasActive, ActiveName, Open, Command, Box };

struct Call {
    Kind kind = Kind::Create;
    std::wstring path;   // a box's text, a command's number
    std::wstring title;  // a box's
    bool answer = false;
    bool failed = false;
};

// The answers, taken from the end of the input as the calls come; a call may fail instead.
struct Script {
    explicit Script(FuzzedDataProvider& input) : in(input) {}
    FuzzedDataProvider& in;
    bool armed = false;
    int failAt = -1;
    int calls = 0;
    std::wstring content;
    std::wstring partDocumentName;  // of the content's part name, when it has one
    std::vector<Call> trace;

    // Records the call; fails it when its turn has come.
    Call& Enter(Kind kind, std::wstring path = {}, std::wstring title = {}) {
        Call& call = trace.emplace_back();
        call.kind = kind;
        call.path = std::move(path);
        call.title = std::move(title);
        if (armed && calls++ == failAt) {
            call.failed = true;
            Fail(kInjected);
        }
        return call;
    }
};

class ScriptedFileSystem final : public FileSystem {
  public:
    explicit ScriptedFileSystem(Script& script) : script_(script) {}
    bool FolderExists(const std::wstring&) override { return true; }
    bool FileExists(const std::wstring& path) override {
        Call& call = script_.Enter(Kind::Exists, path);
        call.answer = script_.armed && script_.in.ConsumeBool();
        return call.answer;
    }
    void RemoveFile(const std::wstring& path) override { script_.Enter(Kind::Remove, path); }
    std::wstring ReadAllText(const std::wstring& path) override {
        script_.Enter(Kind::Read, path);
        return script_.content;
    }

  private:
    Script& script_;
};

class ScriptedFileSystems final : public FileSystemFactory {
  public:
    explicit ScriptedFileSystems(Script& script) : script_(script) {}
    std::shared_ptr<FileSystem> Create() override {
        script_.Enter(Kind::Create);
        return std::make_shared<ScriptedFileSystem>(script_);
    }

  private:
    Script& script_;
};

class ScriptedHost final : public HostApplication {
  public:
    explicit ScriptedHost(Script& script) : script_(script) {}
    bool HasActiveDocument() override {
        script_.Enter(Kind::HasActive);
        return script_.in.ConsumeBool();
    }
    std::wstring ActiveDocumentName() override {
        script_.Enter(Kind::ActiveName);
        switch (script_.in.ConsumeIntegralInRange(0, 2)) {
            case 0:
                return script_.partDocumentName;
            case 1:
                return WideText(script_.in, 16);
            default:
                return L"Other.pwi";
        }
    }
    void OpenDocument(const std::wstring& path) override { script_.Enter(Kind::Open, path); }
    void RunCommand(std::int32_t command) override {
        script_.Enter(Kind::Command, std::to_wstring(command));
    }

  private:
    Script& script_;
};

class ScriptedBoxes final : public MessageBoxes {
  public:
    explicit ScriptedBoxes(Script& script) : script_(script) {}
    void Show(const std::wstring& text, const std::wstring& title, MessageIcon) override {
        script_.Enter(Kind::Box, text, title);
    }

  private:
    Script& script_;
};

class QuietDiagnostics final : public Diagnostics {
  public:
    void PartNotOpened(const std::wstring&, const std::wstring&, UnopenedReason) noexcept override {
    }
};

// What connect needs, answering as a well-installed machine does.
class ArmRegistry final : public Registry {
    class Key final : public RegistryKey {
        std::optional<std::wstring> ReadString(const std::wstring&) override { return kArmFolder; }
    };

  public:
    std::unique_ptr<RegistryKey> OpenLocalMachineKey(const std::wstring&, RegistryView,
                                                     KeyOpenFailure*) override {
        return std::make_unique<Key>();
    }
};

class OneSetting final : public SettingsStore {
  public:
    std::wstring value;
    std::wstring GetSetting(const std::wstring&, const std::wstring&, const std::wstring&,
                            const std::wstring&) override {
        return value;
    }
    void SaveSetting(const std::wstring&, const std::wstring&, const std::wstring&,
                     const std::wstring&) override {}
};

class NoDialog final : public AppSettingsDialog {
  public:
    void ShowModal() override {}
};

class QuietWatchers final : public FileWatcherFactory {
    class Watcher final : public FileWatcher {
        void Watch(const std::wstring&, std::int32_t) override {}
    };

  public:
    std::unique_ptr<FileWatcher> Create(FileWatcherEvents&) override {
        return std::make_unique<Watcher>();
    }
};

class Manager final : public AddInManager {
  public:
    explicit Manager(std::shared_ptr<HostApplication> host) : host_(std::move(host)) {}
    void SetLauncherBitmap(std::int16_t, std::int32_t) override {}
    std::shared_ptr<HostApplication> GetApplication() override { return host_; }
    std::int32_t AddLauncher(const std::wstring&, const std::wstring&, std::int32_t,
                             std::int32_t) override {
        return 1;
    }

  private:
    std::shared_ptr<HostApplication> host_;
};

std::wstring Lower(std::wstring text) {
    for (auto& c : text) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return text;
}

// Inside, as a reviewer would check it: the folder's resolved text (its trailing backslashes
// aside) and a backslash begin the document's resolved text, and the rest is no folder of
// its own. The folder is the directory as it stands in the document's path, with the
// backslash that follows it there ("P:" alone would be P:'s current folder).
bool Inside(const fakes::FakeFullPaths& paths, const std::wstring& directory,
            const std::wstring& document) {
    const auto folder = paths.Resolve(directory + L'\\');
    const auto full = paths.Resolve(document);
    if (!folder || !full) return false;
    std::wstring base = Lower(*folder);
    while (!base.empty() && base.back() == L'\\') base.pop_back();
    const std::wstring text = Lower(*full);
    return !base.empty() && text.size() > base.size() + 1 &&
           text.compare(0, base.size() + 1, base + L"\\") == 0 && text.back() != L'\\';
}

void CheckBox(const Call& box, const std::wstring& built) {
    if (box.title == kWarningTitle) {
        BREVON_FUZZ_CHECK(box.path == kWarningText);
        return;
    }
    BREVON_FUZZ_CHECK(box.title == L"Error");
    const std::wstring prefix = kMissingPrefix;
    BREVON_FUZZ_CHECK(box.path.compare(0, prefix.size(), prefix) == 0);
    const std::wstring shown = box.path.substr(prefix.size());
    if (built.size() <= kLongestPathShown) {
        BREVON_FUZZ_CHECK(shown == built);
        return;
    }
    BREVON_FUZZ_CHECK(shown.size() <= kLongestPathShown + 1);
    BREVON_FUZZ_CHECK(!shown.empty() && shown.back() == L'\u2026');
    BREVON_FUZZ_CHECK(built.compare(0, shown.size() - 1, shown, 0, shown.size() - 1) == 0);
}

void Check(const Script& script, const std::wstring& directory, const fakes::FakeFullPaths& paths,
           const cBrevon& addIn) {
    std::optional<std::wstring> name;
    bool readWhole = false;
    const std::vector<Call>& trace = script.trace;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        const Call& call = trace[i];
        const Call* before = i > 0 ? &trace[i - 1] : nullptr;
        // A failure ends the run at once.
        BREVON_FUZZ_CHECK(!call.failed || i + 1 == trace.size());
        switch (call.kind) {
            case Kind::Read:
                if (call.failed) break;
                readWhole = true;
                try {
                    name = PartNameFromContent(script.content);
                } catch (const Failure&) {
                    name.reset();
                }
                break;
            case Kind::Remove: {
                BREVON_FUZZ_CHECK(call.path == kBvnPath);
                const bool cleanUp = before && before->kind == Kind::Exists &&
                                     before->path == kBvnPath && before->answer;
                const bool afterWholeRead = before && before->kind == Kind::Read && readWhole &&
                                            !before->failed && name.has_value();
                BREVON_FUZZ_CHECK(cleanUp || afterWholeRead);
                break;
            }
            case Kind::Open: {
                BREVON_FUZZ_CHECK(name.has_value());
                const std::wstring built = PartDocumentPath(directory, *name);
                BREVON_FUZZ_CHECK(call.path == built);
                BREVON_FUZZ_CHECK(built.size() <= kLongestPath);
                BREVON_FUZZ_CHECK(before && before->kind == Kind::Exists && before->path == built &&
                                  before->answer);
                BREVON_FUZZ_CHECK(Inside(paths, directory, built));
                BREVON_FUZZ_CHECK(paths.unresolvable.empty());
                break;
            }
            case Kind::Command:
                if (call.path == L"35010") {
                    BREVON_FUZZ_CHECK(before && before->kind == Kind::Open && !before->failed);
                } else {
                    BREVON_FUZZ_CHECK(call.path == L"35005");
                    BREVON_FUZZ_CHECK(before && before->kind == Kind::Command &&
                                      before->path == L"35010" && !before->failed);
                }
                break;
            case Kind::Box:
                CheckBox(call, name ? PartDocumentPath(directory, *name) : std::wstring());
                break;
            case Kind::Exists:
                // A document is looked for only under the parts directory.
                if (call.path != kBvnPath) {
                    BREVON_FUZZ_CHECK(name.has_value());
                    BREVON_FUZZ_CHECK(call.path == PartDocumentPath(directory, *name));
                    BREVON_FUZZ_CHECK(call.path.size() <= kLongestPath);
                    BREVON_FUZZ_CHECK(Inside(paths, directory, call.path));
                    BREVON_FUZZ_CHECK(paths.unresolvable.empty());
                }
                break;
            default:
                break;
        }
    }
    if (name && !addIn.PartFilePath().empty()) {
        BREVON_FUZZ_CHECK(addIn.PartFilePath() == PartDocumentPath(directory, *name));
    }
}

}  // namespace
}  // namespace brevon::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brevon;
    using namespace brevon::fuzz;
    FuzzedDataProvider in(data, size);
    Script script(in);

    const std::uint8_t failure = in.ConsumeIntegral<std::uint8_t>();
    script.failAt = failure < 24 ? failure : -1;
    OneSetting setting;
    setting.value = OneOf(in,
                          {L"D:\\Parts", L"C:\\Ruza\\Parts\\", L"", L"\\\\server\\parts", L"C:",
                           L"Parts", L"D:\\Parts\\..", L"D:\\Parts.", L"D:\\Parts ", L"D:/Parts/",
                           L"\\\\?\\D:\\Parts", L"D:\\Parts\\CON"},
                          40);
    fakes::FakeFullPaths paths;
    paths.currentDirectory =
        Pick(in, {L"C:\\Work", L"C:\\", L"D:\\Parts", L"\\\\server\\parts\\x"});
    paths.driveDirectories[L'D'] = L"D:\\Parts\\Sub";
    const std::uint8_t refusals = in.ConsumeIntegral<std::uint8_t>();
    // The content: prefix and name of the input's own; rarely a name grown to tens of
    // thousands of characters, past what a path may hold.
    std::wstring content = WideText(in, 96);
    if (in.ConsumeIntegralInRange(0, 63) == 0) {
        const std::size_t carriageReturn = content.find(L'\r');
        if (carriageReturn != std::wstring::npos && carriageReturn > 5) {
            content.insert(carriageReturn, std::wstring(17'000, content[5]));
        }
    }
    script.content = content;
    try {
        script.partDocumentName = PartDocumentName(PartNameFromContent(content));
        // The platform may refuse to resolve the directory (as the document's path holds it,
        // with its backslash) or this part's document.
        if (refusals & 1) paths.unresolvable.insert(setting.value + L'\\');
        if (refusals & 2) {
            paths.unresolvable.insert(
                PartDocumentPath(setting.value, PartNameFromContent(content)));
        }
    } catch (const Failure&) {
    }

    auto host = std::make_shared<ScriptedHost>(script);
    ScriptedBoxes boxes(script);
    ArmRegistry registry;
    NoDialog dialog;
    ScriptedFileSystems fileSystems(script);
    QuietWatchers watchers;
    QuietDiagnostics diagnostics;
    Manager manager(host);
    host.reset();
    {
        cBrevon addIn(
            {boxes, registry, setting, dialog, fileSystems, watchers, paths, diagnostics});
        addIn.IPowerSolutionAddIn_OnConnect(manager, true, 1);
        BREVON_FUZZ_CHECK(addIn.sBvnPath == kBvnPath);
        script.trace.clear();
        script.armed = true;
        try {
            addIn.FW_OnFileChanged(0);
        } catch (const Failure&) {
            // A failure goes back to the watcher: the calls before it are checked all the same.
        }
        Check(script, setting.value, paths, addIn);
        addIn.IPowerSolutionAddIn_OnDisconnect(true);
    }
    return 0;
}

#pragma once
// Fakes for every port of the add-in. All of them write into one CallLog, so a test can
// assert the exact order of calls across objects, fail any call with a chosen status and
// run code in the middle of any call (a nested event while a box is open, say).
//
// Line formats, one per call, texts written raw (CR LF stays CR LF):
//   boxes.Show(<text>, <title>, Information|Exclamation)
//   registry.OpenLocalMachineKey(<path>[, 64-bit view])    key#N.ReadString(<name>)
//   key#N.Close()
//   settings.GetSetting(<app>, <section>, <key>, <default>)
//   settings.SaveSetting(<app>, <section>, <key>, <value>)
//   dialog.ShowModal()
//   fileSystems.Create()   fs#N.FolderExists(<path>)   fs#N.FileExists(<path>)
//   fs#N.RemoveFile(<path>)   fs#N.ReadAllText(<path>)   fs#N.Release()
//   watchers.Create()   watcher#N.Watch(<path>, <flags>)   watcher#N.OnFileChanged(<type>)
//   watcher#N.Release()
//   manager.SetLauncherBitmap(<id>, <cookie>)   manager.GetApplication()
//   manager.AddLauncher(<text>, <caption>, <reserved>, <cookie>)
//   <app>.HasActiveDocument()   <app>.ActiveDocumentName()   <app>.OpenDocument(<path>)
//   <app>.RunCommand(<number>)   <app>.Release()
// Objects are numbered from 1 in the order their factory made them. Releases are noted
// but never fail and run no rule.
//
// Rules: log.At("fs#*.RemoveFile(*)").Fail(fakes::kPermissionDenied) fails the next such
// call; .Do(f) runs f inside it (before its effect, or after with .AfterEffect()); .Skip(n),
// .Times(n) and .Always() choose which matches act.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "addin/cBrevon.h"
#include "core/Failure.h"
#include "host/AddInManager.h"
#include "host/FileWatcher.h"
#include "host/HostApplication.h"
#include "lookup/mRegistryStuff.h"
#include "platform/FileSystem.h"
#include "platform/MessageBoxes.h"
#include "platform/Registry.h"
#include "platform/SettingsStore.h"
#include "settings/AppSettingsDialog.h"
#include "settings/PartDirectorySetting.h"
#include "tests/unit/FakeFullPaths.h"

namespace brevon::fakes {

// What the scripting file-system object answers (errors 53 and 70).
inline constexpr Status kFileNotFound = static_cast<Status>(0x800A0035u);
inline constexpr Status kPermissionDenied = static_cast<Status>(0x800A0046u);

// UTF-8, so that the log reads like the texts passed.
inline std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t wc : text) {
        auto c = static_cast<std::uint32_t>(wc);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// '*' stands for any run of characters, everything else for itself.
inline bool GlobMatches(const char* pattern, const char* text) {
    if (*pattern == '\0') return *text == '\0';
    if (*pattern == '*') {
        for (const char* rest = text;; ++rest) {
            if (GlobMatches(pattern + 1, rest)) return true;
            if (*rest == '\0') return false;
        }
    }
    return *text == *pattern && GlobMatches(pattern + 1, text + 1);
}
inline bool GlobMatches(const std::string& pattern, const std::string& text) {
    return GlobMatches(pattern.c_str(), text.c_str());
}

// What happens at the calls whose line matches `pattern`: after `skip` matches have passed,
// the next `times` matches run `action` (if any) and then fail with `failure` (if any).
struct Rule {
    std::string pattern;
    int skip = 0;
    int times = 1;
    std::function<void()> action;
    std::optional<Status> failure;
    bool afterEffect = false;

    Rule& Fail(Status status) {
        failure = status;
        return *this;
    }
    Rule& Do(std::function<void()> f) {
        action = std::move(f);
        return *this;
    }
    Rule& Skip(int matches) {
        skip = matches;
        return *this;
    }
    Rule& Times(int matches) {
        times = matches;
        return *this;
    }
    Rule& Always() { return Times(std::numeric_limits<int>::max()); }
    // Acts once the call has had its effect (a file-system object's file deleted, say)
    // instead of before it. Only the file-system objects report that moment.
    Rule& AfterEffect() {
        afterEffect = true;
        return *this;
    }
};

class CallLog {
  public:
    // Records the call, then applies the rules that match it: runs their actions in the
    // order the rules were made, then throws the first failure among them.
    void Call(const std::string& line) {
        lines_.push_back(line);
        Apply(line, false);
    }
    // The call recorded as `line` has had its effect: applies the AfterEffect rules.
    void Effected(const std::string& line) { Apply(line, true); }
    // Records without applying rules: for releases, which must not throw.
    void Note(const std::string& line) { lines_.push_back(line); }

    // A new rule for the calls matching `pattern` (see Rule); by default it acts once.
    Rule& At(std::string pattern) {
        rules_.push_back(Rule{});
        rules_.back().pattern = std::move(pattern);
        return rules_.back();
    }

    const std::vector<std::string>& Lines() const { return lines_; }
    std::vector<std::string> Matching(const std::string& pattern) const {
        std::vector<std::string> found;
        for (const auto& line : lines_) {
            if (GlobMatches(pattern, line)) found.push_back(line);
        }
        return found;
    }
    std::size_t Count(const std::string& pattern) const { return Matching(pattern).size(); }
    void Clear() { lines_.clear(); }

  private:
    void Apply(const std::string& line, bool afterEffect) {
        std::vector<std::function<void()>> actions;
        std::optional<Status> failure;
        const std::size_t count = rules_.size();  // rules made by an action start later
        for (std::size_t i = 0; i < count; ++i) {
            Rule& rule = rules_[i];
            if (rule.afterEffect != afterEffect || !GlobMatches(rule.pattern, line)) continue;
            if (rule.skip > 0) {
                --rule.skip;
                continue;
            }
            if (rule.times <= 0) continue;
            --rule.times;
            if (rule.action) actions.push_back(rule.action);
            if (rule.failure && !failure) failure = rule.failure;
        }
        for (auto& action : actions) action();
        if (failure) Fail(*failure);
    }

    std::vector<std::string> lines_;
    std::deque<Rule> rules_;  // a deque keeps At()'s references valid
};

// ---------------------------------------------------------------- message boxes

inline const char* IconName(MessageIcon icon) {
    return icon == MessageIcon::Information ? "Information" : "Exclamation";
}

struct ShownBox {
    std::wstring text;
    std::wstring title;
    MessageIcon icon;
};

class FakeMessageBoxes : public MessageBoxes {
  public:
    explicit FakeMessageBoxes(CallLog& log) : log_(log) {}
    void Show(const std::wstring& text, const std::wstring& title, MessageIcon icon) override {
        shown.push_back({text, title, icon});
        log_.Call("boxes.Show(" + Narrow(text) + ", " + Narrow(title) + ", " + IconName(icon) +
                  ")");
    }
    std::vector<ShownBox> shown;

  private:
    CallLog& log_;
};

// ---------------------------------------------------------------- registry

struct RegistryValue {
    std::wstring data;
    bool plainString = true;  // false: another type, e.g. an expandable string
};

class FakeRegistry : public Registry {
  public:
    explicit FakeRegistry(CallLog& log) : log_(log) {}

    // Keys of the 32-bit view unless a view is given.
    void AddKey(const std::wstring& path, RegistryView view = RegistryView::Bits32) {
        keys_[{view, path}];
    }
    void RemoveKey(const std::wstring& path, RegistryView view = RegistryView::Bits32) {
        keys_.erase({view, path});
    }
    // The key is there and its rights refuse the open.
    void DenyKey(const std::wstring& path, RegistryView view = RegistryView::Bits32) {
        keys_.erase({view, path});
        denied_.insert({view, path});
    }
    void SetString(const std::wstring& path, const std::wstring& name, const std::wstring& data,
                   RegistryView view = RegistryView::Bits32) {
        keys_[{view, path}][name] = {data, true};
    }
    void SetOtherType(const std::wstring& path, const std::wstring& name,
                      const std::wstring& data) {
        keys_[{RegistryView::Bits32, path}][name] = {data, false};
    }
    int OpenKeys() const { return opened_ - closed_; }
    int KeysOpened() const { return opened_; }

    // Logged as "registry.OpenLocalMachineKey(<path>)", with ", 64-bit view" in the 64-bit one.
    std::unique_ptr<RegistryKey> OpenLocalMachineKey(const std::wstring& path, RegistryView view,
                                                     KeyOpenFailure* failure) override {
        const char* const where = view == RegistryView::Bits64 ? ", 64-bit view" : "";
        log_.Call("registry.OpenLocalMachineKey(" + Narrow(path) + where + ")");
        auto found = keys_.find({view, path});
        if (found == keys_.end()) {
            if (failure)
                *failure = denied_.count({view, path}) ? KeyOpenFailure::Refused
                                                       : KeyOpenFailure::NotThere;
            return nullptr;
        }
        return std::make_unique<Key>(*this, ++opened_, found->second);
    }

  private:
    class Key : public RegistryKey {
      public:
        Key(FakeRegistry& registry, int id, const std::map<std::wstring, RegistryValue>& values)
            : registry_(registry), name_("key#" + std::to_string(id)), values_(values) {}
        ~Key() override {
            ++registry_.closed_;
            registry_.log_.Note(name_ + ".Close()");
        }
        std::optional<std::wstring> ReadString(const std::wstring& valueName) override {
            registry_.log_.Call(name_ + ".ReadString(" + Narrow(valueName) + ")");
            auto found = values_.find(valueName);
            if (found == values_.end() || !found->second.plainString) return std::nullopt;
            return found->second.data;
        }

      private:
        FakeRegistry& registry_;
        std::string name_;
        const std::map<std::wstring, RegistryValue>& values_;
    };

    CallLog& log_;
    std::map<std::pair<RegistryView, std::wstring>, std::map<std::wstring, RegistryValue>> keys_;
    std::set<std::pair<RegistryView, std::wstring>> denied_;
    int opened_ = 0;
    int closed_ = 0;
};

// ---------------------------------------------------------------- settings store

class FakeSettingsStore : public SettingsStore {
  public:
    explicit FakeSettingsStore(CallLog& log) : log_(log) {}

    std::wstring GetSetting(const std::wstring& appName, const std::wstring& section,
                            const std::wstring& key, const std::wstring& defaultValue) override {
        log_.Call("settings.GetSetting(" + Narrow(appName) + ", " + Narrow(section) + ", " +
                  Narrow(key) + ", " + Narrow(defaultValue) + ")");
        auto found = values_.find({appName, section, key});
        return found == values_.end() ? defaultValue : found->second;
    }
    void SaveSetting(const std::wstring& appName, const std::wstring& section,
                     const std::wstring& key, const std::wstring& value) override {
        log_.Call("settings.SaveSetting(" + Narrow(appName) + ", " + Narrow(section) + ", " +
                  Narrow(key) + ", " + Narrow(value) + ")");
        values_[{appName, section, key}] = value;
    }

    // The stored value, without a log line; nothing when none is stored.
    std::optional<std::wstring> Stored(const std::wstring& appName, const std::wstring& section,
                                       const std::wstring& key) const {
        auto found = values_.find({appName, section, key});
        if (found == values_.end()) return std::nullopt;
        return found->second;
    }
    std::optional<std::wstring> StoredPartDirectory() const {
        return Stored(kAppTitle, kSettingSection, kSettingKey);
    }
    void Store(const std::wstring& appName, const std::wstring& section, const std::wstring& key,
               const std::wstring& value) {
        values_[{appName, section, key}] = value;
    }
    void StorePartDirectory(const std::wstring& value) {
        Store(kAppTitle, kSettingSection, kSettingKey, value);
    }

  private:
    using Key = std::tuple<std::wstring, std::wstring, std::wstring>;
    CallLog& log_;
    std::map<Key, std::wstring> values_;
};

// ---------------------------------------------------------------- dialog

// Shows nothing: what the user does while it is open is a rule on "dialog.ShowModal()",
// e.g. log.At("dialog.ShowModal()").Do([&] { ConfirmFolder(settings, L"D:\\P"); }).
class FakeAppSettingsDialog : public AppSettingsDialog {
  public:
    explicit FakeAppSettingsDialog(CallLog& log) : log_(log) {}
    void ShowModal() override { log_.Call("dialog.ShowModal()"); }

  private:
    CallLog& log_;
};

// What the dialog's OK does with the folder confirmed.
inline void ConfirmFolder(SettingsStore& settings, const std::wstring& folder) {
    SavePartDirectory(settings, folder);
    mRegistryStuff::sPartDirectory() = folder;
}

// ---------------------------------------------------------------- file system

struct FakeFile {
    std::wstring content;
    bool readOnly = false;
};

// The files and folders every file-system object of one factory sees. Paths are compared
// exactly; a folder is found with or without its trailing backslash.
struct FakeDisk {
    std::map<std::wstring, FakeFile> files;
    std::set<std::wstring> folders;

    void AddFile(const std::wstring& path, const std::wstring& content = L"",
                 bool readOnly = false) {
        files[path] = {content, readOnly};
    }
    void AddFolder(const std::wstring& path) { folders.insert(FolderKey(path)); }
    // Like the platform, no file has the empty name.
    bool HasFile(const std::wstring& path) const { return !path.empty() && files.count(path) != 0; }
    bool HasFolder(const std::wstring& path) const {
        return !path.empty() && folders.count(FolderKey(path)) != 0;
    }

    static std::wstring FolderKey(std::wstring path) {
        // "C:\" keeps its backslash: "C:" alone names the drive's current folder.
        while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
        return path;
    }
};

class FakeFileSystemFactory : public FileSystemFactory {
  public:
    explicit FakeFileSystemFactory(CallLog& log) : log_(log) {}

    std::shared_ptr<FileSystem> Create() override {
        log_.Call("fileSystems.Create()");
        auto created = std::make_shared<Object>(*this, static_cast<int>(made_.size()) + 1);
        made_.push_back(created);
        return created;
    }

    // Objects made so far, and whether object `n` (from 1) is still referenced.
    int Made() const { return static_cast<int>(made_.size()); }
    bool Alive(int n) const { return n >= 1 && n <= Made() && !made_[n - 1].expired(); }
    int AliveCount() const {
        int alive = 0;
        for (const auto& object : made_) alive += object.expired() ? 0 : 1;
        return alive;
    }
    // The number of `object` when this factory made it, else 0.
    int NumberOf(const FileSystem* object) const {
        for (std::size_t i = 0; i < made_.size(); ++i) {
            if (auto held = made_[i].lock(); held && held.get() == object) {
                return static_cast<int>(i) + 1;
            }
        }
        return 0;
    }

    FakeDisk disk;

  private:
    class Object : public FileSystem {
      public:
        Object(FakeFileSystemFactory& factory, int id)
            : factory_(factory), name_("fs#" + std::to_string(id)) {}
        ~Object() override { factory_.log_.Note(name_ + ".Release()"); }

        bool FolderExists(const std::wstring& path) override {
            const std::string line = Log("FolderExists", path);
            const bool exists = factory_.disk.HasFolder(path);
            factory_.log_.Effected(line);
            return exists;
        }
        bool FileExists(const std::wstring& path) override {
            const std::string line = Log("FileExists", path);
            const bool exists = factory_.disk.HasFile(path);
            factory_.log_.Effected(line);
            return exists;
        }
        void RemoveFile(const std::wstring& path) override {
            const std::string line = Log("RemoveFile", path);
            auto found = factory_.disk.files.find(path);
            if (found == factory_.disk.files.end()) Fail(kFileNotFound);
            if (found->second.readOnly) Fail(kPermissionDenied);
            factory_.disk.files.erase(found);
            factory_.log_.Effected(line);
        }
        std::wstring ReadAllText(const std::wstring& path) override {
            const std::string line = Log("ReadAllText", path);
            auto found = factory_.disk.files.find(path);
            if (found == factory_.disk.files.end()) Fail(kFileNotFound);
            std::wstring content = found->second.content;
            factory_.log_.Effected(line);
            return content;
        }

      private:
        std::string Log(const char* operation, const std::wstring& path) {
            std::string line = name_ + "." + operation + "(" + Narrow(path) + ")";
            factory_.log_.Call(line);
            return line;
        }
        FakeFileSystemFactory& factory_;
        std::string name_;
    };

    CallLog& log_;
    std::vector<std::weak_ptr<Object>> made_;
};

// ---------------------------------------------------------------- file watcher

class FakeFileWatcherFactory : public FileWatcherFactory {
  public:
    explicit FakeFileWatcherFactory(CallLog& log) : log_(log) {}

    std::unique_ptr<FileWatcher> Create(FileWatcherEvents& events) override {
        log_.Call("watchers.Create()");
        auto state = std::make_shared<State>();
        state->events = &events;
        made_.push_back(state);
        return std::make_unique<Watcher>(log_, static_cast<int>(made_.size()), state);
    }

    int Made() const { return static_cast<int>(made_.size()); }
    // Watcher `n` (from 1) still lives, so its events still reach the add-in.
    bool Subscribed(int n) const { return At(n).events != nullptr; }
    // The paths passed to Watch on watcher `n`, in order.
    const std::vector<std::wstring>& Watched(int n) const { return At(n).watched; }

    // Raises OnFileChanged on watcher `n` and returns the status the event's sink would
    // hand back (a failure is caught here, as the COM sink does); nothing when the watcher
    // has been released and so has no subscriber.
    std::optional<Status> Fire(int n, std::int32_t changeType = 0) {
        FileWatcherEvents* events = At(n).events;
        if (!events) return std::nullopt;
        log_.Note("watcher#" + std::to_string(n) + ".OnFileChanged(" + std::to_string(changeType) +
                  ")");
        try {
            events->OnFileChanged(changeType);
            return kOk;
        } catch (...) {
            return StatusOfCurrentException();
        }
    }
    std::optional<Status> FireLatest(std::int32_t changeType = 0) {
        return Fire(Made(), changeType);
    }

  private:
    struct State {
        FileWatcherEvents* events = nullptr;  // null once released
        std::vector<std::wstring> watched;
    };

    class Watcher : public FileWatcher {
      public:
        Watcher(CallLog& log, int id, std::shared_ptr<State> state)
            : log_(log), name_("watcher#" + std::to_string(id)), state_(std::move(state)) {}
        ~Watcher() override {
            state_->events = nullptr;
            log_.Note(name_ + ".Release()");
        }
        void Watch(const std::wstring& path, std::int32_t flags) override {
            log_.Call(name_ + ".Watch(" + Narrow(path) + ", " + std::to_string(flags) + ")");
            state_->watched.push_back(path);
        }

      private:
        CallLog& log_;
        std::string name_;
        std::shared_ptr<State> state_;
    };

    const State& At(int n) const { return *made_.at(static_cast<std::size_t>(n - 1)); }

    CallLog& log_;
    std::vector<std::shared_ptr<State>> made_;
};

// ---------------------------------------------------------------- host

// The host application with at most one active document, named by its file name.
class FakeHostApplication : public HostApplication {
  public:
    explicit FakeHostApplication(CallLog& log, std::string name = "app")
        : log_(log), name_(std::move(name)) {}
    ~FakeHostApplication() override { log_.Note(name_ + ".Release()"); }

    bool HasActiveDocument() override {
        log_.Call(name_ + ".HasActiveDocument()");
        return activeDocument.has_value();
    }
    std::wstring ActiveDocumentName() override {
        log_.Call(name_ + ".ActiveDocumentName()");
        if (!activeDocument) Fail(kObjectNotSet);
        return *activeDocument;
    }
    // The opened document becomes the active one.
    void OpenDocument(const std::wstring& path) override {
        log_.Call(name_ + ".OpenDocument(" + Narrow(path) + ")");
        opened.push_back(path);
        auto slash = path.find_last_of(L"\\/");
        activeDocument = slash == std::wstring::npos ? path : path.substr(slash + 1);
    }
    void RunCommand(std::int32_t command) override {
        log_.Call(name_ + ".RunCommand(" + std::to_string(command) + ")");
        commands.push_back(command);
    }

    std::optional<std::wstring> activeDocument;
    std::vector<std::wstring> opened;
    std::vector<std::int32_t> commands;

  private:
    CallLog& log_;
    std::string name_;
};

class FakeAddInManager : public AddInManager {
    CallLog& log_;

  public:
    explicit FakeAddInManager(CallLog& log)
        : log_(log), application(std::make_shared<FakeHostApplication>(log)) {}

    void SetLauncherBitmap(std::int16_t bitmapId, std::int32_t cookie) override {
        log_.Call("manager.SetLauncherBitmap(" + std::to_string(bitmapId) + ", " +
                  std::to_string(cookie) + ")");
    }
    std::shared_ptr<HostApplication> GetApplication() override {
        log_.Call("manager.GetApplication()");
        return application;
    }
    std::int32_t AddLauncher(const std::wstring& launcherText, const std::wstring& caption,
                             std::int32_t reserved, std::int32_t cookie) override {
        log_.Call("manager.AddLauncher(" + Narrow(launcherText) + ", " + Narrow(caption) + ", " +
                  std::to_string(reserved) + ", " + std::to_string(cookie) + ")");
        return 1;
    }

    // What GetApplication hands out; a test may replace it (or empty it).
    std::shared_ptr<FakeHostApplication> application;
};

// What the add-in reported about parts it did not open, one line each:
// "P999 no document D:\Parts\P999\P999.pwi" or "..\P1 outside D:\Parts\..\P1\..\P1.pwi".
class FakeDiagnostics : public Diagnostics {
  public:
    void PartNotOpened(const std::wstring& partName, const std::wstring& documentPath,
                       UnopenedReason reason) noexcept override {
        notOpened.push_back(Narrow(partName) +
                            (reason == UnopenedReason::NoDocument ? " no document " : " outside ") +
                            Narrow(documentPath));
    }
    std::vector<std::string> notOpened;
};

// ---------------------------------------------------------------- all together

// Every fake on one log. Declare it before the cBrevon under test, so that the add-in
// (and the objects it still holds) goes first.
struct FakePorts {
    CallLog log;
    FakeMessageBoxes boxes{log};
    FakeRegistry registry{log};
    FakeSettingsStore settings{log};
    FakeAppSettingsDialog dialog{log};
    FakeFileSystemFactory fileSystems{log};
    FakeFileWatcherFactory watchers{log};
    FakeAddInManager manager{log};
    FakeFullPaths fullPaths;
    FakeDiagnostics diagnostics;

    cBrevon::Ports Ports() {
        return {boxes, registry, settings, dialog, fileSystems, watchers, fullPaths, diagnostics};
    }
};

}  // namespace brevon::fakes

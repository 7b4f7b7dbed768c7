#include "check/win32/Watch.h"

#include <windows.h>

#include <chrono>
#include <cwchar>
#include <memory>
#include <vector>

#include "check/AddInDebugLine.h"
#include "check/FailureAdvice.h"
#include "check/PartChangeFileTracker.h"
#include "check/Timeline.h"
#include "check/win32/BoundedQuestion.h"
#include "check/win32/DebugOutputChannel.h"
#include "check/win32/DeeperChecks.h"
#include "check/win32/FolderChanges.h"
#include "check/win32/StationFacts.h"
#include "check/win32/StatusText.h"
#include "identity/Identity.h"
#include "lookup/mRegistryStuff.h"
#include "platform/win32/VbSettingsStore.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/com/Unique.h"
#include "settings/PartDirectorySetting.h"

namespace brevon::check {

namespace {

// Longer than the host's watcher and the add-in take for a file, also on a busy station.
constexpr std::int64_t kStaysAfterMilliseconds = 5000;
// The add-in tells a part not opened within milliseconds of taking its file; this leaves room
// for a slow parts directory that does answer.
constexpr std::int64_t kToldWithinMilliseconds = 3000;
// As long as the check waits for the parts directory.
constexpr std::chrono::milliseconds kAnswerBound{5000};
constexpr DWORD kTickMilliseconds = 200;

HANDLE gStop = nullptr;

BOOL WINAPI StopOnControl(DWORD) {
    SetEvent(gStop);
    return TRUE;
}

EventStamp StampNow(const std::wstring& station) {
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    SYSTEMTIME local = utc;
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    wchar_t time[16];
    std::swprintf(time, 16, L"%02u:%02u:%02u.%03u", local.wHour, local.wMinute, local.wSecond,
                  local.wMilliseconds);
    wchar_t timestamp[32];
    std::swprintf(timestamp, 32, L"%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", utc.wYear, utc.wMonth,
                  utc.wDay, utc.wHour, utc.wMinute, utc.wSecond, utc.wMilliseconds);
    return {time, timestamp, station};
}

std::wstring LocalDateText() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    wchar_t text[16];
    std::swprintf(text, 16, L"%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
    return text;
}

// The size as the folder lists the file: the file itself is not opened.
std::optional<std::uint64_t> ListedSize(const std::wstring& path, bool& present) {
    WIN32_FIND_DATAW found{};
    const win32::UniqueFindHandle search(FindFirstFileW(path.c_str(), &found));
    present = static_cast<bool>(search) && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    if (!present) return std::nullopt;
    return (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
}

TimelineEvent WatchEvent(const char* name, std::wstring says, std::wstring advice = {},
                         bool problem = false) {
    TimelineEvent event;
    event.name = name;
    event.says = std::move(says);
    event.advice = std::move(advice);
    event.problem = problem;
    return event;
}

// The places a not-opened line names, asked on a thread of their own within the check's bound:
// a parts directory that does not answer would hold the watch at each look into it.
PartPlaces LookAt(const PartNotOpenedLine& line) {
    PartPlaces places;
    if (!line.partsDirectory) return places;
    const std::size_t name = line.document.find_last_of(L'\\');
    struct Found {
        bool directory = false;
        bool folder = false;
        bool document = false;
    };
    const auto found = std::make_shared<Found>();
    const BoundedAnswer asked = AskWithin(
        [found, directory = *line.partsDirectory, document = line.document, name] {
            Found here;
            here.directory = FolderExists(directory);
            here.folder = here.directory && name != std::wstring::npos &&
                          FolderExists(document.substr(0, name));
            here.document = here.folder && FileExists(document);
            *found = here;
        },
        kAnswerBound);
    if (!asked.answered) return places;
    places.directoryExists = found->directory;
    places.folderExists = found->folder;
    places.documentExists = found->document;
    return places;
}

// The add-in's alignment warning, open on this desktop: the add-in goes on with the part change
// once it is answered.
bool AlignmentWarningOpen() {
    return FindWindowW(L"#32770", L"WARNING!") != nullptr;
}

std::wstring Counted(int count, const wchar_t* one, const wchar_t* many) {
    return std::to_wstring(count) + L" " + (count == 1 ? one : many);
}

class Watch {
  public:
    Watch(const WatchOptions& options, const std::function<void(const std::wstring&)>& writeText,
          const std::function<void(const std::string&)>& writeUtf8)
        : options_(options), writeText_(writeText), writeUtf8_(writeUtf8) {}

    int Run();

  private:
    std::int64_t Now() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - begin_)
            .count();
    }
    void Emit(const TimelineEvent& event) {
        if (event.problem) ++problems_;
        const EventStamp stamp = StampNow(station_);
        if (options_.json)
            writeUtf8_(TimelineJson(stamp, event));
        else
            writeText_(TimelineText(stamp.time, event));
    }
    void Emit(const PartChangeFileTracker::Events& events) {
        for (const TimelineEvent& event : events) Emit(event);
    }
    void OnDebugOutput();
    void OnPartNotOpened(const DebugOutputLine& line, const PartNotOpenedLine& parsed);
    void OnFolderChanges();
    // A part change the add-in told nothing of: worked, unless the parts directory holds the
    // host. `ending`: the watch ends before the outcome was due.
    void TellOutcome(bool ending);

    const WatchOptions& options_;
    const std::function<void(const std::wstring&)>& writeText_;
    const std::function<void(const std::string&)>& writeUtf8_;
    const std::chrono::steady_clock::time_point begin_ = std::chrono::steady_clock::now();
    const std::wstring station_ = StationName();
    std::wstring path_;
    std::wstring fileName_;
    std::optional<PartChangeFileTracker> tracker_;
    std::optional<DebugOutputChannel> channel_;
    std::optional<FolderChanges> folder_;
    int problems_ = 0;
    int failures_ = 0;
    int notOpened_ = 0;
    // The alignment warning was open before the watch waited for the notices that told of the
    // part-change file there: it may be the part change's before, inside which the host takes
    // this one. One first seen later is this file's own: the add-in deletes the file before it
    // shows the warning, and on a busy machine the folder's notices of both can come after the
    // box opened.
    bool warningOpenBeforeWait_ = false;
    bool warningOpenAtAppearance_ = false;
};

void Watch::OnPartNotOpened(const DebugOutputLine& line, const PartNotOpenedLine& parsed) {
    const FailureExplained explained =
        ExplainPartNotOpened(parsed, LookAt(parsed), kAnswerBound.count());
    TimelineEvent event;
    event.source = Source::AddIn;
    event.name = "part-not-opened";
    event.problem = true;
    event.says = explained.says;
    event.advice = explained.advice;
    event.path = parsed.document;
    event.raw = line.text;
    event.process = line.process;
    if (tracker_) tracker_->PartNotOpened(Now());
    ++notOpened_;
    Emit(event);
}

void Watch::TellOutcome(bool ending) {
    const std::int64_t at = Now();
    if (!channel_) {
        // Without the add-in's lines nothing says whether the part opened.
        if (ending) Emit(tracker_->Untold(at));
        return;
    }
    if (AlignmentWarningOpen()) {
        // The waiting file's own box: the part change before ended when the add-in took it,
        // which its notice tells.
        if (tracker_->Present() && !warningOpenAtAppearance_ && !ending) return;
        Emit(tracker_->WaitsForBox(at));
        if (ending) Emit(tracker_->Untold(at));
        return;
    }
    if (tracker_->WaitingForBox()) {
        // The add-in's time to tell starts again.
        tracker_->BoxAnswered(at);
        if (!ending) return;
    }
    // Asked as the check asks it; the watch waits meanwhile, at most the bound, which a host
    // held by that directory spends writing nothing.
    win32::VbSettingsStore settings(HKEY_CURRENT_USER);
    const DirectoryAnswer asked = AskDirectory(LoadPartDirectory(settings), kAnswerBound);
    const CheckResult answer = PartsDirectoryAnswer(asked);
    if (!asked.answered)
        Emit(tracker_->HostWaits(Now(), answer.detail, answer.advice));
    else if (ending && !tracker_->OutcomeDue(at))
        Emit(tracker_->Untold(at));
    else
        Emit(tracker_->Worked(at, answer.detail, answer.advice));
}

void Watch::OnDebugOutput() {
    for (const DebugOutputLine& line : channel_->Take()) {
        if (const std::optional<PartNotOpenedLine> notOpened =
                ParsePartNotOpenedLine(line.text, L"" BREVON_COMPONENT_NAME)) {
            OnPartNotOpened(line, *notOpened);
            continue;
        }
        const std::optional<AddInDebugLine> parsed =
            ParseAddInDebugLine(line.text, L"" BREVON_COMPONENT_NAME);
        if (!parsed) continue;  // another program's line
        const FailureExplained explained = ExplainFailure(*parsed, path_);
        TimelineEvent event;
        event.source = Source::AddIn;
        event.name = explained.failure ? "add-in-failure" : "add-in-note";
        event.problem = explained.failure;
        event.says = explained.says;
        if (!event.says.empty()) event.says[0] = static_cast<wchar_t>(towupper(event.says[0]));
        event.advice = explained.advice;
        event.raw = line.text;
        event.process = line.process;
        if (explained.failure) ++failures_;
        if (tracker_) tracker_->AddInFailed(explained);
        Emit(event);
    }
}

void Watch::OnFolderChanges() {
    bool lost = false;
    const std::vector<FolderChange> changes = folder_->Take(lost);
    for (const FolderChange& change : changes) {
        if (CompareStringOrdinal(change.name.c_str(), static_cast<int>(change.name.size()),
                                 fileName_.c_str(), static_cast<int>(fileName_.size()),
                                 TRUE) != CSTR_EQUAL)
            continue;
        bool present = false;
        const std::optional<std::uint64_t> bytes = ListedSize(path_, present);
        switch (change.action) {
            case FolderChange::Action::Added:
            case FolderChange::Action::RenamedTo:
                warningOpenAtAppearance_ = warningOpenBeforeWait_ && AlignmentWarningOpen();
                Emit(tracker_->Appeared(Now(), bytes));
                break;
            case FolderChange::Action::Modified:
                // Gone already: its removal is told next.
                if (present) Emit(tracker_->Changed(Now(), bytes));
                break;
            case FolderChange::Action::Removed:
            case FolderChange::Action::RenamedFrom:
                // A box of the part change before may be why the host takes this one inside it.
                if (warningOpenAtAppearance_ && tracker_->OutcomePending() &&
                    AlignmentWarningOpen())
                    Emit(tracker_->WaitsForBox(Now()));
                warningOpenAtAppearance_ = false;
                Emit(tracker_->Gone(Now()));
                break;
        }
    }
    if (lost) {
        Emit(WatchEvent("watch-lost-changes",
                        L"More changed in the folder at once than the platform could tell: the "
                        L"part-change file is looked at again."));
        bool present = false;
        const std::optional<std::uint64_t> bytes = ListedSize(path_, present);
        if (present != tracker_->Present())
            Emit(present ? tracker_->Appeared(Now(), bytes) : tracker_->Gone(Now()));
    }
    if (const DWORD error = folder_->Error()) {
        Emit(WatchEvent("watch-folder-lost",
                        L"The folder of the part-change file can no longer be watched (" +
                            StatusText(HRESULT_FROM_WIN32(error)) +
                            L"): it was removed or its drive went.",
                        L"Start the watch again once the folder is back.", true));
        folder_.reset();
    }
}

int Watch::Run() {
    win32::Win32Registry registry;
    // The file exactly as the add-in finds it.
    const mRegistryStuff::ArmSoftwareEntryRead entry =
        mRegistryStuff::ReadArmSoftwareEntry(registry);
    if (entry.folder) path_ = mRegistryStuff::PartChangeFilePath(*entry.folder);
    const std::size_t separator = path_.find_last_of(L"\\/");
    const std::wstring folder = separator == std::wstring::npos ? L"" : path_.substr(0, separator);
    fileName_ = separator == std::wstring::npos ? path_ : path_.substr(separator + 1);

    // Both sources listen before the first line, so that whatever happens after it is seen.
    std::vector<TimelineEvent> unseen;
    channel_.emplace();
    if (!channel_->Open()) {
        channel_.reset();
        unseen.push_back(WatchEvent(
            "watch-no-debug-output",
            L"Another program reads the debugger output (a debug viewer): the add-in's failure "
            L"lines cannot be seen here.",
            L"Close the debug viewer and start the watch again."));
    }
    if (path_.empty()) {
        unseen.push_back(WatchEvent(
            "watch-no-file",
            L"The arm software's entry names no part-change file: the add-in watches no file, "
            L"and neither can this watch.",
            L"Run BrevonCheck without --watch: it says what is wrong with the entry.", true));
    } else {
        tracker_.emplace(path_, kStaysAfterMilliseconds, kToldWithinMilliseconds);
        folder_.emplace(folder);
        if (const DWORD error = folder_->Error()) {
            folder_.reset();
            unseen.push_back(WatchEvent(
                "watch-no-folder",
                L"The folder " + folder + L" cannot be watched (" +
                    StatusText(HRESULT_FROM_WIN32(error)) +
                    L"): the part-change file's changes cannot be seen.",
                L"Run BrevonCheck without --watch: it checks the arm software's folders.", true));
        }
    }

    // Listed before the first line: a file written after it is told by the notifications.
    bool waiting = false;
    const std::optional<std::uint64_t> waitingBytes =
        tracker_ ? ListedSize(path_, waiting) : std::nullopt;

    const std::wstring span = options_.seconds
                                  ? L"for " + std::to_wstring(*options_.seconds) + L" s"
                                  : std::wstring(L"until Ctrl+C");
    TimelineEvent started =
        WatchEvent("watch-started",
                   L"On " + LocalDateText() + L", watching " +
                       (path_.empty() ? std::wstring(L"the debugger output")
                                      : path_ + L" and the add-in's lines in the debugger output") +
                       L", " + span + L".");
    started.path = path_;
    Emit(started);
    for (const TimelineEvent& event : unseen) Emit(event);
    if (waiting) Emit(tracker_->Waiting(Now(), waitingBytes));

    const win32::UniqueHandle stop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    gStop = stop.Get();
    SetConsoleCtrlHandler(StopOnControl, TRUE);
    const std::int64_t end =
        options_.seconds ? static_cast<std::int64_t>(*options_.seconds) * 1000 : INT64_MAX;
    bool stopped = false;
    for (;;) {
        HANDLE waits[3] = {stop.Get()};
        DWORD count = 1;
        const DWORD debugIndex = channel_ ? count : MAXDWORD;
        if (channel_) waits[count++] = channel_->DataReady();
        const DWORD folderIndex = folder_ ? count : MAXDWORD;
        if (folder_) waits[count++] = folder_->Ready();
        const std::int64_t left = end - Now();
        if (left <= 0) break;
        const DWORD wait = left < kTickMilliseconds ? static_cast<DWORD>(left) : kTickMilliseconds;
        warningOpenBeforeWait_ = tracker_ && tracker_->OutcomePending() && AlignmentWarningOpen();
        const DWORD woken = WaitForMultipleObjects(count, waits, FALSE, wait);
        if (woken == WAIT_OBJECT_0) {
            stopped = true;
            break;
        }
        // Each source that is ready, not only the one that woke the wait (whose signal, of an
        // auto-reset event, that wait has taken). The folder first: a quick add-in takes the
        // file and tells its part not opened before the watch has read of the file at all.
        const auto ready = [&](DWORD index) {
            return index != MAXDWORD && (woken == WAIT_OBJECT_0 + index ||
                                         WaitForSingleObject(waits[index], 0) == WAIT_OBJECT_0);
        };
        const bool debugReady = channel_ && ready(debugIndex);
        if (folder_ && ready(folderIndex)) OnFolderChanges();
        if (debugReady) OnDebugOutput();
        if (tracker_) Emit(tracker_->Tick(Now()));
        if (tracker_ && tracker_->OutcomeDue(Now())) TellOutcome(false);
    }
    SetConsoleCtrlHandler(StopOnControl, FALSE);
    gStop = nullptr;
    if (tracker_ && tracker_->OutcomePending()) TellOutcome(true);

    const int taken = tracker_ ? tracker_->Taken() : 0;
    const int untaken = tracker_ ? tracker_->LeftUntaken() : 0;
    const int worked = tracker_ ? tracker_->ChangesWorked() : 0;
    const int held = tracker_ ? tracker_->ChangesHostWaits() : 0;
    std::wstring says =
        std::wstring(stopped ? L"Stopped" : L"The watch ended") + L" after " + DurationText(Now()) +
        L": " + Counted(taken, L"part-change file taken, ", L"part-change files taken, ") +
        std::to_wstring(untaken) + L" left untaken, " +
        Counted(failures_, L"failure of the add-in; ", L"failures of the add-in; ") +
        Counted(worked, L"part change worked, ", L"part changes worked, ") +
        Counted(notOpened_, L"part not opened", L"parts not opened");
    if (held > 0)
        says += L", " + Counted(held, L"part change held by the parts directory",
                                L"part changes held by the parts directory");
    Emit(WatchEvent("watch-ended", says + L"."));
    return problems_ > 0 ? 1 : 0;
}

}  // namespace

int RunWatch(const WatchOptions& options, const std::function<void(const std::wstring&)>& writeText,
             const std::function<void(const std::string&)>& writeUtf8) {
    Watch watch(options, writeText, writeUtf8);
    return watch.Run();
}

}  // namespace brevon::check

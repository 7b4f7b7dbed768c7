#include "tools/demo/Scenario.h"

#include <windows.h>

#include "core/Failure.h"
#include "tests/wine/support/MessagePump.h"
#include "tools/armsim/PartChangeWriter.h"
#include "tools/demo/AddInTexts.h"
#include "tools/demo/HostCallText.h"
#include "tools/demo/StoredSetting.h"

namespace brevon::demo {
namespace {

using namespace std::chrono_literals;
using testing::BoxIcon;
using testing::Sighting;

constexpr auto kQuiet = 400ms;      // nothing more comes after this long
constexpr auto kStepTimeout = 10s;  // what a step waits for comes well within this
constexpr auto kHangLimit = 30s;    // beyond this a step hangs
constexpr wchar_t kStalePart[] = L"P999";

std::wstring Member(const std::wstring& line) {
    return line.substr(0, line.find(L'('));
}

bool Counts(const Sighting& sighting, bool everyCall) {
    switch (sighting.kind) {
        case Sighting::Kind::Event:
            return false;
        case Sighting::Kind::Box:
        case Sighting::Kind::Dialog:
        case Sighting::Kind::Window:
            return true;
        case Sighting::Kind::Call:
            break;
    }
    if (everyCall || sighting.text.find(L" failed 0x") != std::wstring::npos) return true;
    const std::wstring member = Member(sighting.text);
    return member == L"Open" || member == L"RunCommand";
}

std::wstring Seen(const Sighting& sighting) {
    switch (sighting.kind) {
        case Sighting::Kind::Box:
            return L"box " + Quoted(sighting.title) + L" with " + IconText(sighting.icon) + L": " +
                   Quoted(sighting.text);
        case Sighting::Kind::Dialog:
            return L"dialog " + Quoted(sighting.title) + L", folder typed " + Quoted(sighting.text);
        case Sighting::Kind::Window:
            return L"window " + Quoted(sighting.text);
        case Sighting::Kind::Call:
        case Sighting::Kind::Event:
            break;
    }
    const std::wstring quoted = Quoted(sighting.text);
    return quoted.substr(1, quoted.size() - 2);
}

std::vector<std::wstring> SeenSince(const std::vector<Sighting>& sightings, bool everyCall) {
    std::vector<std::wstring> seen;
    for (const Sighting& sighting : sightings) {
        if (Counts(sighting, everyCall)) seen.push_back(Seen(sighting));
    }
    return seen;
}

std::vector<long> EventAnswers(const std::vector<Sighting>& sightings) {
    std::vector<long> answers;
    for (const Sighting& sighting : sightings) {
        if (sighting.kind == Sighting::Kind::Event) answers.push_back(EventAnswer(sighting.text));
    }
    return answers;
}

std::wstring Joined(const std::vector<std::wstring>& parts, const wchar_t* separator) {
    std::wstring text;
    for (const std::wstring& part : parts) text += (text.empty() ? L"" : separator) + part;
    return text;
}

}  // namespace

Scenario::Scenario(DemoHost& host, Transcript& transcript, testing::Journal& journal,
                   Watchdog& watchdog, ScenarioSettings settings)
    : host_(host),
      transcript_(transcript),
      journal_(journal),
      watchdog_(watchdog),
      settings_(std::move(settings)) {}

bool Scenario::Run() {
    if (settings_.registryEntry) file_ = armsim::PartChangeFile();
    if (!Connect()) return false;
    if (settings_.registryEntry) {
        using armsim::WriteMethod;
        const auto write = [this](const wchar_t* part, WriteMethod method) {
            const std::string line = armsim::PartChangeLine(part);
            armsim::WritePartChange(file_, line, method);
            transcript_.Write(Source::Arm,
                              L"wrote \"" + armsim::Visible(line) + L"\" to " + file_ +
                                  (method == WriteMethod::Rename ? L" (renamed into place)" : L""));
        };
        const bool named =
            PartChange(L"P100 named: its document opens, commands 35010 and 35005 run",
                       [&] { write(L"P100", WriteMethod::Plain); },
                       {OpenedWithCommands(L"P100")}) &&
            PartChange(L"P100 named again: its document is the active one, nothing happens",
                       [&] { write(L"P100", WriteMethod::Plain); }, {}) &&
            PartChange(L"P200 named, renamed into place: the alignment warning, then P200 opens",
                       [&] { write(L"P200", WriteMethod::Rename); }, {[&] {
                           std::vector<Item> items{Warning()};
                           for (Item& item : OpenedWithCommands(L"P200")) items.push_back(item);
                           return items;
                       }()}) &&
            PartChange(L"MOVE: the arm moves, nothing happens",
                       [&] { write(L"MOVE", WriteMethod::Plain); }, {}) &&
            PartChange(L"P300 named, whose document is missing: the warning, then its box",
                       [&] { write(L"P300", WriteMethod::Plain); },
                       {{Warning(), Box(kErrorTitle, BoxIcon::Exclamation,
                                        kMissingDocumentText + Document(L"P300"))}}) &&
            PartChange(
                L"P100 written in two goes: first the line without its CR LF, nothing "
                L"happens",
                [&] {
                    armsim::WriteIncompleteLine(file_, L"P100");
                    transcript_.Write(Source::Arm,
                                      L"wrote \"PART:P100\" to " + file_ + L", without its CR LF");
                },
                {{}, true, true}) &&
            PartChange(L"... and the CR LF a moment later: the warning, then P100 opens",
                       [&] {
                           armsim::CompleteLine(file_);
                           transcript_.Write(Source::Arm, L"completed the line with \"\\r\\n\"");
                       },
                       {[&] {
                           std::vector<Item> items{Warning()};
                           for (Item& item : OpenedWithCommands(L"P100")) items.push_back(item);
                           return items;
                       }()});
        if (!named) {
            // The host still lets go of the add-in; the demo has failed already.
            transcript_.Heading(L"Disconnect");
            host_.Disconnect();
            return false;
        }
    }
    return Disconnect();
}

bool Scenario::Connect() {
    transcript_.Heading(
        settings_.firstRun        ? L"Connect, on a first run: the parts directory is missing"
        : settings_.registryEntry ? L"Connect"
                                  : L"Connect, without the arm software's registry entry");
    if (!file_.empty()) {
        const std::string stale = armsim::PartChangeLine(kStalePart);
        armsim::WritePartChange(file_, stale, armsim::WriteMethod::Plain);
        transcript_.Write(Source::Arm, L"left \"" + armsim::Visible(stale) + L"\" in " + file_ +
                                           L" from before the host started");
    }
    Expected expected;
    expected.everyCall = true;
    expected.deletedNote = L"the part-change file left from before deleted unread";
    const std::wstring cookie = std::to_wstring(settings_.cookie);
    expected.items = {
        Call(L"SetLauncherBitmap(" + host_.ModuleHandleText() + L", addIn, VT_I2 101, " + cookie +
                 L")",
             L"launcher bitmap 101 registered"),
        Call(L"GetApplication()", L"host application taken"),
        Call(L"AddLauncher(\"" + std::wstring(kLauncherText) + L"\", \"" + kLauncherCaption +
                 L"\", 0, " + cookie + L")",
             L"launcher registered"),
    };
    if (!settings_.registryEntry) {
        expected.items.push_back(Box(kErrorTitle, BoxIcon::Exclamation, kMissingRegistryEntryText));
    }
    expected.items.push_back(Call(L"CreateFileWatcher()", L"watcher created"));
    expected.items.push_back(Call(L"Watch(\"" + file_ + L"\", 0)", L"watcher started"));
    if (settings_.firstRun) {
        expected.items.push_back(Box(kErrorTitle, BoxIcon::Information, kMissingDirectoryText));
        expected.items.push_back({L"dialog " + Quoted(kDialogCaption) + L", folder typed " +
                                      Quoted(settings_.partsDirectory),
                                  L"folder chosen in the dialog"});
    }

    const std::size_t mark = journal_.Size();
    watchdog_.Arm(kHangLimit, L"OnConnect");
    VARIANT_BOOL answer = VARIANT_FALSE;
    const HRESULT status = host_.Connect(settings_.cookie, &answer);
    if (FAILED(status) || answer != VARIANT_TRUE) {
        watchdog_.Disarm();
        transcript_.Write(Source::Check, L"FAILED: OnConnect should answer True");
        return false;
    }
    Settle(mark, expected, false);
    if (!Check(L"connect", mark, expected)) return false;
    if (settings_.firstRun) {
        const std::wstring stored = StoredPartDirectory();
        if (stored != settings_.partsDirectory) {
            transcript_.Write(Source::Check, L"FAILED: the setting PartDirectory holds " +
                                                 Quoted(stored) + L", not the folder chosen");
            return false;
        }
        transcript_.Write(Source::Check, L"the setting PartDirectory now holds " + Quoted(stored));
    }
    return true;
}

bool Scenario::PartChange(const std::wstring& title, const std::function<void()>& write,
                          const Expected& expected) {
    transcript_.Heading(title);
    const std::size_t mark = journal_.Size();
    watchdog_.Arm(kHangLimit, L"the step " + Quoted(title));
    write();
    Settle(mark, expected, true);
    return Check(title, mark, expected);
}

bool Scenario::Disconnect() {
    transcript_.Heading(L"Disconnect");
    const std::size_t mark = journal_.Size();
    watchdog_.Arm(kHangLimit, L"OnDisconnect");
    Expected expected;
    expected.everyCall = true;
    expected.fileMatters = false;
    if (FAILED(host_.Disconnect())) {
        watchdog_.Disarm();
        transcript_.Write(Source::Check, L"FAILED: OnDisconnect should succeed");
        return false;
    }
    Settle(mark, expected, false);
    if (!Check(L"disconnect", mark, expected)) return false;
    host_.ReleaseAddIn();
    return CheckNothingHeld();
}

bool Scenario::CheckNothingHeld() {
    const struct {
        StandInObject which;
        const wchar_t* name;
    } kHeld[] = {{StandInObjectApplication, L"application"},
                 {StandInObjectDocuments, L"document collection"},
                 {StandInObjectDocument, L"documents"},
                 {StandInObjectFileWatcher, L"file watchers"},
                 {StandInObjectWatcherSink, L"watcher sinks"}};
    std::vector<std::wstring> counts;
    bool none = true;
    for (const auto& held : kHeld) {
        const LONG count = standin::OutstandingReferences(host_.Host(), held.which);
        none = none && count == 0;
        counts.push_back(std::wstring(held.name) + L" " + std::to_wstring(count));
    }
    const std::wstring verdict = none ? L"ok: the add-in holds none of the host's objects: "
                                      : L"FAILED: references still held on the host's objects: ";
    transcript_.Write(Source::Check, verdict + Joined(counts, L", "));

    // The demo's own object: only its reference is left once the host has let go of it.
    const DemoHost::ObserverRelease observer = host_.ReleaseObserver();
    const std::wstring held = std::to_wstring(observer.references) +
                              (observer.references == 1 ? L" reference" : L" references");
    const bool released = SUCCEEDED(observer.taken) && observer.references == 1 && observer.freed;
    if (released) {
        transcript_.Write(Source::Check, L"ok: the host's observer holds " + held +
                                             L", the demo's own, and is freed on release");
    } else if (FAILED(observer.taken)) {
        transcript_.Write(Source::Check, L"FAILED: the host would not let go of its observer: " +
                                             StatusText(observer.taken));
    } else {
        transcript_.Write(
            Source::Check,
            L"FAILED: the host's observer holds " + held +
                (observer.references == 1 ? L", the demo's own" : L", not only the demo's own") +
                (observer.freed ? L"" : L", and is not freed on release"));
    }
    return none && released;
}

void Scenario::Settle(std::size_t mark, const Expected& expected, bool needEvent) {
    testing::PumpUntil(
        [&] {
            const std::vector<Sighting> since = journal_.Since(mark);
            const std::vector<long> answers = EventAnswers(since);
            if (needEvent && answers.empty()) return false;
            if (expected.eventFails && std::none_of(answers.begin(), answers.end(),
                                                    [](long answer) { return answer < 0; })) {
                return false;
            }
            if (SeenSince(since, expected.everyCall).size() < expected.items.size()) return false;
            if (expected.fileMatters && !file_.empty() && FileThere() != expected.fileStays) {
                return false;
            }
            return std::chrono::steady_clock::now() - journal_.LastAdded() >= kQuiet;
        },
        kStepTimeout);
    watchdog_.Disarm();
}

bool Scenario::Check(const std::wstring& title, std::size_t mark, const Expected& expected) {
    const std::vector<Sighting> since = journal_.Since(mark);
    const std::vector<std::wstring> seen = SeenSince(since, expected.everyCall);
    const std::vector<long> answers = EventAnswers(since);
    std::vector<std::wstring> wanted, briefs;
    for (const Item& item : expected.items) {
        wanted.push_back(item.seen);
        briefs.push_back(item.brief);
    }
    const bool fileChecked = expected.fileMatters && !file_.empty();
    const bool fileRight = !fileChecked || FileThere() == expected.fileStays;
    const bool failures =
        std::any_of(answers.begin(), answers.end(), [](long answer) { return answer < 0; });
    const bool answersRight = expected.eventFails ? failures : !failures;
    if (seen == wanted && fileRight && answersRight) {
        const std::wstring nothing = expected.everyCall
                                         ? L"no call on the host"
                                         : L"no document opened, no command run, no box";
        std::wstring line = L"ok: " + (briefs.empty() ? nothing : Joined(briefs, L", "));
        if (fileChecked) {
            line += L"; " + (expected.fileStays ? L"the part-change file left in place"
                                                : expected.deletedNote);
        }
        if (expected.eventFails) line += L"; the add-in failed the event, as it should";
        transcript_.Write(Source::Check, line);
        return true;
    }
    transcript_.Write(Source::Check, L"FAILED: " + Quoted(title) + L" did not happen as expected");
    if (seen != wanted) {
        transcript_.Write(
            Source::Check,
            L"  expected: " + (wanted.empty() ? std::wstring(L"nothing") : Joined(wanted, L" | ")));
        transcript_.Write(
            Source::Check,
            L"  the host saw: " + (seen.empty() ? std::wstring(L"nothing") : Joined(seen, L" | ")));
    }
    if (!fileRight) {
        transcript_.Write(Source::Check, expected.fileStays
                                             ? L"  the part-change file should have stayed"
                                             : L"  the part-change file should be gone");
    }
    if (!answersRight) {
        std::vector<std::wstring> texts;
        for (const long answer : answers) texts.push_back(StatusText(answer));
        transcript_.Write(
            Source::Check,
            std::wstring(expected.eventFails ? L"  an event should have failed"
                                             : L"  no event should have failed") +
                L"; the add-in answered: " +
                (texts.empty() ? std::wstring(L"no event came") : Joined(texts, L", ")));
    }
    return false;
}

Scenario::Item Scenario::Call(const std::wstring& line, const std::wstring& brief) const {
    return {Seen({Sighting::Kind::Call, line, {}, BoxIcon::None, 0}), brief};
}

Scenario::Item Scenario::Box(const std::wstring& title, BoxIcon icon,
                             const std::wstring& text) const {
    return {Seen({Sighting::Kind::Box, text, title, icon, 0}), L"box " + Quoted(title)};
}

Scenario::Item Scenario::Opened(const std::wstring& part) const {
    return Call(L"Open(\"" + Document(part) + L"\", missing, missing, missing)",
                part + L".pwi opened");
}

std::vector<Scenario::Item> Scenario::OpenedWithCommands(const std::wstring& part) const {
    std::vector<Item> items{Opened(part)};
    for (const long command : kCommands) {
        items.push_back(Call(L"RunCommand(" + std::to_wstring(command) + L")",
                             L"command " + std::to_wstring(command)));
    }
    return items;
}

Scenario::Item Scenario::Warning() const {
    return Box(kWarningTitle, BoxIcon::Exclamation, kWarningText);
}

std::wstring Scenario::Document(const std::wstring& part) const {
    return settings_.partsDirectory + L"\\" + part + L"\\" + part + L".pwi";
}

bool Scenario::FileThere() const {
    return GetFileAttributesW(file_.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace brevon::demo

// BrevonCheck --watch beside the real add-in in the stand-in host: the check runs as its own
// process in this prefix, as a technician starts it beside the host, and reads what the add-in
// writes to the debugger output and what becomes of the part-change file. Each case runs the
// watch twice, for its text and for its JSON lines. The test's Wine processes preload the slow
// file server (tests/wine/check/SlowPaths.c) of its settings file, which a case names while it
// runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AddInFixture.h"
#include "Machine.h"
#include "TestProgram.h"
#include "platform/win32/com/Unique.h"
#include "tests/wine/support/MessagePump.h"

namespace brevon::integration {
namespace {

using namespace std::chrono_literals;

// The check as a process of its own, its output read as it comes.
class WatchProcess {
  public:
    explicit WatchProcess(const std::wstring& arguments) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE readEnd = nullptr;
        HANDLE writeEnd = nullptr;
        if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return;
        output_.Reset(readEnd);
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        PROCESS_INFORMATION started{};
        std::wstring commandLine = L"\"" + StationCheckFile() + L"\" " + arguments;
        if (CreateProcessW(StationCheckFile().c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                           0, nullptr, nullptr, &startup, &started)) {
            process_.Reset(started.hProcess);
            CloseHandle(started.hThread);
        }
        CloseHandle(writeEnd);
        reader_ = std::thread([this] {
            char buffer[4096];
            DWORD read = 0;
            while (ReadFile(output_.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
                const std::lock_guard guard(lock_);
                text_.append(buffer, read);
            }
        });
    }
    WatchProcess(const WatchProcess&) = delete;
    WatchProcess& operator=(const WatchProcess&) = delete;
    ~WatchProcess() {
        if (process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT)
            TerminateProcess(process_.Get(), 99);
        if (reader_.joinable()) reader_.join();
    }

    bool Started() const { return static_cast<bool>(process_); }
    HANDLE Process() const { return process_.Get(); }
    std::string Output() {
        const std::lock_guard guard(lock_);
        return text_;
    }
    // Serves this thread's messages (the add-in's events among them) meanwhile.
    bool WaitForOutput(const std::string& piece, std::chrono::milliseconds timeout) {
        return testing::PumpUntil([&] { return Output().find(piece) != std::string::npos; },
                                  timeout);
    }
    // Its exit status once it has ended by itself; 99 when it did not end in time.
    DWORD Finish(std::chrono::milliseconds timeout) {
        testing::PumpUntil([&] { return WaitForSingleObject(process_.Get(), 0) == WAIT_OBJECT_0; },
                           timeout);
        DWORD status = 99;
        if (WaitForSingleObject(process_.Get(), 0) == WAIT_OBJECT_0)
            GetExitCodeProcess(process_.Get(), &status);
        else
            TerminateProcess(process_.Get(), 99);
        reader_.join();
        return status;
    }

  private:
    win32::UniqueHandle process_;
    win32::UniqueHandle output_;
    std::mutex lock_;
    std::string text_;
    std::thread reader_;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// One flat JSON object, its members' values as text (strings unescaped); nothing when the
// line is not one.
std::optional<std::map<std::string, std::string>> ParseFlatObject(const std::string& line) {
    std::map<std::string, std::string> members;
    std::size_t at = 0;
    const auto skipSpace = [&] {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    };
    const auto readString = [&](std::string& out) {
        if (at >= line.size() || line[at] != '"') return false;
        for (++at; at < line.size(); ++at) {
            const char character = line[at];
            if (character == '"') {
                ++at;
                return true;
            }
            if (static_cast<unsigned char>(character) < 0x20) return false;
            if (character != '\\') {
                out += character;
                continue;
            }
            if (++at >= line.size()) return false;
            switch (line[at]) {
                case '"':
                case '\\':
                case '/':
                    out += line[at];
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'b':
                case 'f':
                    break;
                case 'u':
                    if (at + 4 >= line.size()) return false;
                    out += "\\u" + line.substr(at + 1, 4);
                    at += 4;
                    break;
                default:
                    return false;
            }
        }
        return false;
    };
    skipSpace();
    if (at >= line.size() || line[at++] != '{') return std::nullopt;
    for (;;) {
        skipSpace();
        std::string name;
        if (!readString(name)) return std::nullopt;
        skipSpace();
        if (at >= line.size() || line[at++] != ':') return std::nullopt;
        skipSpace();
        std::string value;
        if (at < line.size() && line[at] == '"') {
            if (!readString(value)) return std::nullopt;
        } else {
            const std::size_t end = line.find_first_of(",}", at);
            if (end == std::string::npos) return std::nullopt;
            value = line.substr(at, end - at);
            while (!value.empty() && value.back() == ' ') value.pop_back();
            const bool literal =
                value == "true" || value == "false" ||
                (!value.empty() && value.find_first_not_of("-0123456789") == std::string::npos);
            if (!literal) return std::nullopt;
            at = end;
        }
        if (!members.emplace(name, value).second) return std::nullopt;
        skipSpace();
        if (at < line.size() && line[at] == ',') {
            ++at;
            continue;
        }
        if (at < line.size() && line[at] == '}' && at + 1 == line.size()) return members;
        return std::nullopt;
    }
}

// The station before the watch starts.
enum class Station {
    Ready,        // as PrepareMachine leaves it: C:\Parts with P100
    NoArmEntry,   // the arm software's registry entry missing
    NoArmdata,    // the entry names a folder without its Armdata folder
    AsleepParts,  // the parts directory C:\\Asleep\\Parts, with P100, on a server awake so far
};

enum class Act {
    Nothing,
    NamePart,          // P100, as the arm software names it
    NameReadOnlyPart,  // P100 in a read-only file: every deletion fails
    WriteOnly,         // the file, with nobody connected to take it
    OtherProgramsLines,
    NameMissingPart,          // P999, which has no folder
    NamePartWithoutDocument,  // P300, whose folder holds no document
    NameInMissingDirectory,   // P100, the parts directory gone since the add-in connected
    NameInSleepingDirectory,  // P100, its server fallen asleep since the add-in connected
};

constexpr wchar_t kAsleep[] = L"C:\\Asleep\\Parts";
// Longer than the watch of its case runs: the add-in, in this process, waits that long.
constexpr char kAsleepMilliseconds[] = "16000";

// What one case does beside the running watch, and what the watch must say of it.
struct WatchCase {
    const char* name;
    unsigned seconds;
    Station station;
    bool connect;
    Act act;
    DWORD exitStatus;
    // Pieces of the text timeline, in this order.
    std::vector<std::string> says;
    // Events of the JSON lines, in this order, each with a piece of its "says", "advice" or
    // "raw".
    std::vector<std::pair<std::string, std::string>> events;
    // Events that must not come.
    std::vector<std::string> absent;
};

// The case's name in the test's name and messages, instead of its bytes.
void PrintTo(const WatchCase& c, std::ostream* out) {
    *out << c.name;
}

// Whether the watch's JSON must call an event a problem; nothing for one that may be either.
std::optional<bool> IsProblem(const std::string& event) {
    for (const char* problem : {"add-in-failure", "part-not-opened", "part-change-waits",
                                "file-stays", "watch-no-file", "watch-no-folder"})
        if (event == problem) return true;
    for (const char* fine : {"watch-started", "watch-ended", "file-appeared", "file-gone",
                             "part-change-worked", "part-change-untold"})
        if (event == fine) return false;
    return std::nullopt;
}

std::string Utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

std::string ComputerName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    GetComputerNameW(name, &size);
    return Utf8(std::wstring(name, size));
}

// "2027-01-04T09:42:07.123Z"
bool IsUtcTimestamp(const std::string& text) {
    if (text.size() != 24) return false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char expected = "dddd-dd-ddTdd:dd:dd.dddZ"[at];
        if (expected == 'd' ? !std::isdigit(static_cast<unsigned char>(text[at]))
                            : text[at] != expected)
            return false;
    }
    return true;
}

class WatchTest : public AddInFixture, public ::testing::WithParamInterface<WatchCase> {
  protected:
    void Prepare(Station station) {
        switch (station) {
            case Station::Ready:
                break;
            case Station::NoArmEntry:
                RemoveArmKey();
                break;
            case Station::NoArmdata:
                RemoveTree(kArmdataFolder);
                break;
            case Station::AsleepParts:
                // The add-in reads its parts directory as it connects.
                ASSERT_NO_FATAL_FAILURE(MakePartDocument(kAsleep, L"P100"));
                ASSERT_NO_FATAL_FAILURE(SetPartDirectorySetting(kAsleep));
                break;
        }
    }
    // The slow server holds every look into the sleeping directory until the watch has
    // ended: then this thread, while the add-in waits on the test's, wakes it.
    void PutToSleep(WatchProcess& watch) {
        ASSERT_FALSE(SlowPathsSettingsFile().empty())
            << "the test program was not given slow-paths.conf";
        ASSERT_NO_FATAL_FAILURE(WriteWholeFile(
            SlowPathsSettingsFile(), std::string("/Asleep/Parts\n") + kAsleepMilliseconds + "\n"));
        // A handle of its own: the watch's may be closed first when a case fails.
        HANDLE process = nullptr;
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), watch.Process(), GetCurrentProcess(),
                                    &process, SYNCHRONIZE, FALSE, 0));
        waker_ = std::thread([process] {
            WaitForSingleObject(process, INFINITE);
            CloseHandle(process);
            DeleteFileW(SlowPathsSettingsFile().c_str());
        });
    }
    // Only the case that put the server to sleep: the cases of the platform share its settings.
    void Wake() {
        if (!waker_.joinable()) return;
        waker_.join();
        DeleteFileW(SlowPathsSettingsFile().c_str());
    }
    void Do(Act act, WatchProcess& watch) {
        switch (act) {
            case Act::Nothing:
                break;
            case Act::NamePart:
                EXPECT_TRUE(World().NamePart(PartChangeLine("P100")));
                break;
            case Act::NameReadOnlyPart: {
                const LONG before = World().EventsFired();
                // Read-only before the add-in sees the first event.
                ASSERT_NO_FATAL_FAILURE(WriteWholeFile(kBvnPath, PartChangeLine("P100")));
                ASSERT_NO_FATAL_FAILURE(SetReadOnly(kBvnPath, true));
                EXPECT_TRUE(World().SettleAfter(before));
                break;
            }
            case Act::WriteOnly:
                ASSERT_NO_FATAL_FAILURE(WriteWholeFile(kBvnPath, PartChangeLine("P100")));
                break;
            case Act::OtherProgramsLines:
                OutputDebugStringW(
                    L"OtherTool: OnFileChanged failed with 0x800A0046 while "
                    L"deleting the part-change file, raised at main.cpp:1\n");
                OutputDebugStringW(L"OnFileChanged failed with 0x80070005\n");
                break;
            case Act::NameMissingPart:
                EXPECT_TRUE(World().NamePart(PartChangeLine("P999")));
                break;
            case Act::NamePartWithoutDocument:
                ASSERT_NO_FATAL_FAILURE(MakeFolder(std::wstring(kPartsFolder) + L"\\P300"));
                EXPECT_TRUE(World().NamePart(PartChangeLine("P300")));
                break;
            case Act::NameInMissingDirectory:
                // As a folder removed, or a drive gone, while the host runs.
                ASSERT_NO_FATAL_FAILURE(RemoveTree(kPartsFolder));
                EXPECT_TRUE(World().NamePart(PartChangeLine("P100")));
                break;
            case Act::NameInSleepingDirectory:
                ASSERT_NO_FATAL_FAILURE(PutToSleep(watch));
                // Not waited for here: the add-in takes it while the watch's end is waited for.
                ASSERT_NO_FATAL_FAILURE(WriteWholeFile(kBvnPath, PartChangeLine("P100")));
                break;
        }
    }

    void TearDown() override {
        Wake();
        AddInFixture::TearDown();
    }

  private:
    std::thread waker_;
};

const WatchCase kCases[] = {
    {"PartChangeThatWorks",
     8,
     Station::Ready,
     true,
     Act::NamePart,
     0,
     {"watch   On ",
      // Its size only when the folder still lists it as the notice is read: a quick add-in
      // has taken it by then.
      "file    The part-change file appeared: C:\\Arm\\Armdata\\Brevon.txt",
      "file    The part-change file went ", "after it appeared: taken.",
      "watch   Nothing came from the add-in in ",
      " after it took the part-change file: the part change worked. The parts directory "
      "C:\\Parts answered in ",
      // The time as the watch measured it: a busy machine may end it a moment late.
      "watch   The watch ended after ",
      " s: 1 part-change file taken, 0 left untaken, 0 failures of the add-in; 1 part change "
      "worked, 0 parts not opened."},
     {{"watch-started", "C:\\Arm\\Armdata\\Brevon.txt"},
      {"file-appeared", "appeared"},
      {"file-gone", "taken"},
      {"part-change-worked", "the part change worked"},
      {"watch-ended", "1 part-change file taken"}},
     {"add-in-failure", "file-stays", "part-not-opened"}},
    {"DeletionThatFails",
     8,
     Station::Ready,
     true,
     Act::NameReadOnlyPart,
     1,
     {"file    The part-change file appeared: C:\\Arm\\Armdata\\Brevon.txt",
      "add-in  PROBLEM At a part change, the add-in read the part-change file but could not "
      "delete it: permission denied.",
      "What to do: Give the user who runs the host the right to delete files in C:\\Arm\\Armdata",
      "Line received from process ",
      ": DI4300BrevonAddIn: OnFileChanged failed with 0x800A0046 while deleting the part-change "
      "file, raised at ",
      "file    PROBLEM The part-change file has stayed 5.",
      "the add-in failed with it (see above) and left it there.",
      "What to do: Give the user who runs the host the right to delete files in C:\\Arm\\Armdata",
      "0 part-change files taken, 1 left untaken"},
     {{"file-appeared", "appeared"},
      {"add-in-failure", "could not delete it"},
      {"file-stays", "the right to delete files in C:\\Arm\\Armdata"},
      {"watch-ended", "left untaken"}},
     {"file-gone", "part-change-worked"}},
    {"PartChangeFileNobodyTakes",
     8,
     Station::Ready,
     false,
     Act::WriteOnly,
     1,
     {"file    The part-change file appeared", "file    PROBLEM The part-change file has stayed 5.",
      "nothing took it. The host is not running, Brevon is not on its list of add-ins, or the "
      "add-in is not connected.",
      "What to do: Start the host"},
     {{"file-appeared", "appeared"}, {"file-stays", "nothing took it"}},
     {"add-in-failure", "file-gone", "part-change-worked"}},
    {"AnotherProgramsFailureLine",
     3,
     Station::Ready,
     true,
     Act::OtherProgramsLines,
     0,
     {"0 failures of the add-in"},
     {{"watch-started", "watching"}, {"watch-ended", "0 failures"}},
     {"add-in-failure", "add-in-note", "part-not-opened"}},
    // P999 named, and it has no folder: the host shows its box, and the watch names what is
    // missing.
    {"PartWithoutFolder",
     6,
     Station::Ready,
     true,
     Act::NameMissingPart,
     1,
     {"add-in  PROBLEM At a part change, part P999 was not opened: the parts directory "
      "C:\\Parts has no folder P999, so there is no document C:\\Parts\\P999\\P999.pwi.",
      "What to do: Check the part name the arm software sends (P999). If it is right, make the "
      "part's folder C:\\Parts\\P999 and save the part's inspection document in it as P999.pwi.",
      "Line received from process ",
      ": DI4300BrevonAddIn: part P999 not opened: no document C:\\Parts\\P999\\P999.pwi",
      "0 failures of the add-in; 0 part changes worked, 1 part not opened."},
     {{"part-not-opened", "has no folder P999"}, {"watch-ended", "1 part not opened"}},
     {"part-change-worked"}},
    {"PartFolderWithoutDocument",
     6,
     Station::Ready,
     true,
     Act::NamePartWithoutDocument,
     1,
     {"add-in  PROBLEM At a part change, part P300 was not opened: its folder C:\\Parts\\P300 "
      "holds no document P300.pwi (C:\\Parts\\P300\\P300.pwi).",
      "What to do: Save the part's inspection document as C:\\Parts\\P300\\P300.pwi",
      "BrevonCheck --part P300 shows what the add-in looks for.",
      ": DI4300BrevonAddIn: part P300 not opened: no document C:\\Parts\\P300\\P300.pwi"},
     {{"part-not-opened", "holds no document P300.pwi"}, {"watch-ended", "1 part not opened"}},
     {"part-change-worked"}},
    {"PartsDirectoryMissing",
     6,
     Station::Ready,
     true,
     Act::NameInMissingDirectory,
     1,
     {"add-in  PROBLEM At a part change, part P100 was not opened: the parts directory "
      "C:\\Parts does not exist, so there is no document C:\\Parts\\P100\\P100.pwi.",
      "What to do: The parts directory is the one set for the user who runs the host.",
      "the add-in asks for the folder."},
     {{"part-not-opened", "C:\\Parts does not exist"}, {"watch-ended", "1 part not opened"}},
     {"part-change-worked"}},
    // The host is held at the part change and the add-in says nothing: the watch asks the
    // parts directory itself, as the check does, and says what holds the host.
    {"PartsDirectoryThatDoesNotAnswer",
     12,
     Station::AsleepParts,
     true,
     Act::NameInSleepingDirectory,
     1,
     {"file    The part-change file went ", "watch   PROBLEM The add-in took the part-change file ",
      " ago and has told nothing since: the host is held at this part change. The parts "
      "directory C:\\Asleep\\Parts did not answer within 5.0 s",
      "What to do: Check the network connection and the server that holds the parts directory",
      "1 part change held by the parts directory."},
     {{"file-gone", "taken"},
      {"part-change-waits", "did not answer within 5.0 s"},
      {"watch-ended", "0 part changes worked"}},
     {"part-change-worked", "part-not-opened"}},
    // The watch's own problems: it cannot watch.
    {"NoArmSoftwareEntry",
     2,
     Station::NoArmEntry,
     false,
     Act::Nothing,
     1,
     {"watch   PROBLEM The arm software's entry names no part-change file"},
     {{"watch-no-file", "names no part-change file"}, {"watch-ended", "0 part-change files"}},
     {}},
    {"NoArmdataFolder",
     2,
     Station::NoArmdata,
     false,
     Act::Nothing,
     1,
     {"watch   PROBLEM The folder C:\\Arm\\Armdata cannot be watched ("},
     {{"watch-no-folder", "cannot be watched"}, {"watch-ended", "0 part-change files"}},
     {}},
};

TEST_P(WatchTest, TellsWhatHappenedInTextAndJson) {
    const WatchCase& c = GetParam();
    ASSERT_FALSE(StationCheckFile().empty()) << "the test program was not given BrevonCheck.exe";
    const std::string station = ComputerName();
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "--json" : "text");
        ASSERT_NO_FATAL_FAILURE(faults::PrepareMachine());
        ASSERT_NO_FATAL_FAILURE(Prepare(c.station));
        if (c.connect) {
            ASSERT_EQ(Connect(), S_OK);
        }
        WatchProcess watch(L"--watch " + std::to_wstring(c.seconds) + (json ? L" --json" : L""));
        ASSERT_TRUE(watch.Started());
        // Acting before the watch listens would show nothing.
        ASSERT_TRUE(watch.WaitForOutput(json ? "\"watch-started\"" : "watching", 10s))
            << watch.Output();
        ASSERT_NO_FATAL_FAILURE(Do(c.act, watch));
        const DWORD status = watch.Finish(std::chrono::seconds(c.seconds + 20));
        Wake();
        const std::string output = watch.Output();
        EXPECT_EQ(status, c.exitStatus) << output;
        if (c.connect) {
            EXPECT_EQ(Disconnect(), S_OK);
        }
        SetFileAttributesW(kBvnPath, FILE_ATTRIBUTE_NORMAL);
        if (!json) {
            std::size_t at = 0;
            for (const std::string& piece : c.says) {
                const std::size_t found = output.find(piece, at);
                EXPECT_NE(found, std::string::npos) << "\"" << piece << "\" not in order in\n"
                                                    << output;
                if (found != std::string::npos) at = found + piece.size();
            }
            for (const std::string& event : c.absent) {
                const char* label = event.rfind("add-in", 0) == 0 || event == "part-not-opened"
                                        ? "  add-in  "
                                        : nullptr;
                if (label) {
                    EXPECT_EQ(output.find(label), std::string::npos) << output;
                }
            }
            continue;
        }
        std::vector<std::map<std::string, std::string>> objects;
        for (const std::string& line : Lines(output)) {
            auto object = ParseFlatObject(line);
            ASSERT_TRUE(object) << "not a JSON object: " << line;
            for (const char* member :
                 {"time", "timestamp", "station", "source", "event", "problem", "says", "advice"})
                EXPECT_EQ(object->count(member), 1u) << member << " missing in " << line;
            EXPECT_TRUE(IsUtcTimestamp((*object)["timestamp"])) << line;
            EXPECT_EQ((*object)["station"], station) << line;
            if (const std::optional<bool> problem = IsProblem((*object)["event"])) {
                EXPECT_EQ((*object)["problem"], *problem ? "true" : "false") << line;
            }
            objects.push_back(*object);
        }
        std::size_t next = 0;
        for (const auto& [event, piece] : c.events) {
            while (next < objects.size() && objects[next]["event"] != event) ++next;
            ASSERT_LT(next, objects.size()) << event << " not in order in\n" << output;
            auto& object = objects[next];
            const std::string text = object["says"] + " " + object["advice"] + " " + object["raw"];
            EXPECT_NE(text.find(piece), std::string::npos) << event << ": " << text;
            if (event == "add-in-failure") {
                EXPECT_EQ(object["raw"].rfind("DI4300BrevonAddIn: OnFileChanged failed with "
                                              "0x800A0046 while deleting the part-change file",
                                              0),
                          0u)
                    << object["raw"];
                EXPECT_NE(object["process"], "");
            }
            if (event == "part-not-opened") {
                EXPECT_EQ(object["raw"].rfind("DI4300BrevonAddIn: part ", 0), 0u) << object["raw"];
                EXPECT_NE(object["raw"].find(object["path"]), std::string::npos) << object["raw"];
                EXPECT_NE(object["process"], "");
            }
        }
        for (const auto& object : objects)
            for (const std::string& event : c.absent)
                EXPECT_NE(object.at("event"), event) << output;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WatchTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WatchCase>& one) {
                             return std::string(one.param.name);
                         });

}  // namespace
}  // namespace brevon::integration

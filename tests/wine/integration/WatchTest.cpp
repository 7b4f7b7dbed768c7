// BrevonCheck --watch beside the real add-in in the stand-in host: the check runs as its own
// process in this prefix, as a technician starts it beside the host, and reads what the add-in
// writes to the debugger output and what becomes of the part-change file. Each case runs the
// watch twice, for its text and for its JSON lines.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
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

enum class Act {
    NamePart,          // P100, as the arm software names it
    NameReadOnlyPart,  // P100 in a read-only file: every deletion fails
    WriteOnly,         // the file, with nobody connected to take it
    OtherProgramsLines,
};

// What one case does beside the running watch, and what the watch must say of it.
struct WatchCase {
    const char* name;
    unsigned seconds;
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

class WatchTest : public AddInFixture, public ::testing::WithParamInterface<WatchCase> {
  protected:
    void Do(Act act) {
        switch (act) {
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
        }
    }
};

const WatchCase kCases[] = {
    {"PartChangeThatWorks",
     4,
     true,
     Act::NamePart,
     0,
     {"watch   On ",
      // Its size only when the folder still lists it as the notice is read: a quick add-in
      // has taken it by then.
      "file    The part-change file appeared: C:\\Arm\\Armdata\\Brevon.txt",
      "file    The part-change file went ", "after it appeared: taken.",
      // The time as the watch measured it: a busy machine may end it a moment late.
      "watch   The watch ended after ", " s: 1 part-change file taken, 0 left untaken, 0 failures"},
     {{"watch-started", "C:\\Arm\\Armdata\\Brevon.txt"},
      {"file-appeared", "appeared"},
      {"file-gone", "taken"},
      {"watch-ended", "1 part-change file taken"}},
     {"add-in-failure", "file-stays"}},
    {"DeletionThatFails",
     8,
     true,
     Act::NameReadOnlyPart,
     1,
     {"file    The part-change file appeared: C:\\Arm\\Armdata\\Brevon.txt",
      "add-in  At a part change, the add-in read the part-change file but could not delete it: "
      "permission denied.",
      "What to do: Give the user who runs the host the right to delete files in C:\\Arm\\Armdata",
      "Line received from process ",
      ": DI4300BrevonAddIn: OnFileChanged failed with 0x800A0046 while deleting the part-change "
      "file, raised at ",
      "file    The part-change file has stayed 5.",
      "the add-in failed with it (see above) and left it there.",
      "What to do: Give the user who runs the host the right to delete files in C:\\Arm\\Armdata",
      "0 part-change files taken, 1 left untaken"},
     {{"file-appeared", "appeared"},
      {"add-in-failure", "could not delete it"},
      {"file-stays", "the right to delete files in C:\\Arm\\Armdata"},
      {"watch-ended", "left untaken"}},
     {"file-gone"}},
    {"PartChangeFileNobodyTakes",
     8,
     false,
     Act::WriteOnly,
     1,
     {"file    The part-change file appeared", "file    The part-change file has stayed 5.",
      "nothing took it. The host is not running, Brevon is not on its list of add-ins, or the "
      "add-in is not connected.",
      "What to do: Start the host"},
     {{"file-appeared", "appeared"}, {"file-stays", "nothing took it"}},
     {"add-in-failure", "file-gone"}},
    {"AnotherProgramsFailureLine",
     3,
     true,
     Act::OtherProgramsLines,
     0,
     {"0 failures of the add-in"},
     {{"watch-started", "watching"}, {"watch-ended", "0 failures"}},
     {"add-in-failure", "add-in-note"}},
};

TEST_P(WatchTest, TellsWhatHappenedInTextAndJson) {
    const WatchCase& c = GetParam();
    ASSERT_FALSE(StationCheckFile().empty()) << "the test program was not given BrevonCheck.exe";
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "--json" : "text");
        ASSERT_NO_FATAL_FAILURE(faults::PrepareMachine());
        if (c.connect) {
            ASSERT_EQ(Connect(), S_OK);
        }
        WatchProcess watch(L"--watch " + std::to_wstring(c.seconds) + (json ? L" --json" : L""));
        ASSERT_TRUE(watch.Started());
        // Acting before the watch listens would show nothing.
        ASSERT_TRUE(watch.WaitForOutput(json ? "\"watch-started\"" : "watching", 10s))
            << watch.Output();
        ASSERT_NO_FATAL_FAILURE(Do(c.act));
        const DWORD status = watch.Finish(std::chrono::seconds(c.seconds + 20));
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
                const char* label = event.rfind("add-in", 0) == 0 ? "  add-in  " : nullptr;
                if (label) {
                    EXPECT_EQ(output.find(label), std::string::npos) << output;
                }
            }
            continue;
        }
        std::vector<std::map<std::string, std::string>> objects;
        for (const std::string& line : Lines(output)) {
            const auto object = ParseFlatObject(line);
            ASSERT_TRUE(object) << "not a JSON object: " << line;
            for (const char* member : {"time", "source", "event", "problem", "says", "advice"})
                EXPECT_EQ(object->count(member), 1u) << member << " missing in " << line;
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
                EXPECT_EQ(object["problem"], "true");
                EXPECT_EQ(object["raw"].rfind("DI4300BrevonAddIn: OnFileChanged failed with "
                                              "0x800A0046 while deleting the part-change file",
                                              0),
                          0u)
                    << object["raw"];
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

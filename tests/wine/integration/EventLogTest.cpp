// The events the real add-in writes to the Application log, as Wine prints them (Wine keeps no
// log): its ReportEventW prints each event's type, identifier and data size, then each insert,
// which the preloaded WineEventCapture.c sends to C:\wine-events.log. Each case drives one kind
// of failure, or a part that does not open, and reads what was printed since.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "AddInFixture.h"
#include "Machine.h"
#include "catalogue/FailureMessage.h"
#include "platform/win32/com/Dispatch.h"
#include "tests/wine/support/StatusAssertions.h"

namespace brevon::integration {
namespace {

using catalogue::Message;

constexpr wchar_t kCaptureFile[] = L"C:\\wine-events.log";
constexpr wchar_t kMachineKey[] = L"Software\\Brevon";

struct WrittenEvent {
    unsigned type = 0;
    std::uint32_t id = 0;
    unsigned dataSize = 0;
    std::vector<std::wstring> inserts;
};

// Wine's debugstr_w: L"..." with \\ \" \n \r \t and \xNNNN.
std::wstring Unquoted(const std::string& quoted) {
    std::wstring text;
    const std::size_t begin = quoted.find("L\"");
    const std::size_t end = quoted.rfind('"');
    if (begin == std::string::npos || end <= begin + 1) return text;
    for (std::size_t at = begin + 2; at < end; ++at) {
        if (quoted[at] != '\\' || at + 1 >= end) {
            text += static_cast<wchar_t>(static_cast<unsigned char>(quoted[at]));
            continue;
        }
        const char escaped = quoted[++at];
        if (escaped == 'n')
            text += L'\n';
        else if (escaped == 'r')
            text += L'\r';
        else if (escaped == 't')
            text += L'\t';
        else if (escaped == 'x' && at + 4 < end) {
            text += static_cast<wchar_t>(std::stoul(quoted.substr(at + 1, 4), nullptr, 16));
            at += 4;
        } else
            text += static_cast<wchar_t>(escaped);
    }
    return text;
}

class EventCapture {
  public:
    EventCapture() { from_ = Size(); }

    // What was printed since this capture began (or since the last call).
    std::vector<WrittenEvent> Events() {
        std::vector<WrittenEvent> events;
        const std::string text = ReadFrom(from_);
        from_ += text.size();
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(at, end - at);
            at = end + 1;
            const std::size_t call = line.find(":advapi:ReportEventW (");
            if (call != std::string::npos) {
                // (handle,type,category,id,sid,count,size,strings,data)
                std::vector<std::string> fields;
                std::size_t field = call + 22;
                for (std::size_t comma;
                     (comma = line.find_first_of(",)", field)) != std::string::npos;
                     field = comma + 1) {
                    fields.push_back(line.substr(field, comma - field));
                    if (line[comma] == ')') break;
                }
                if (fields.size() < 7) continue;
                WrittenEvent event;
                event.type = static_cast<unsigned>(std::stoul(fields[1], nullptr, 16));
                event.id = static_cast<std::uint32_t>(std::stoul(fields[3], nullptr, 16));
                event.dataSize = static_cast<unsigned>(std::stoul(fields[6], nullptr, 16));
                events.push_back(event);
            } else if (line.find(":eventlog:ReportEventW ") != std::string::npos &&
                       !events.empty()) {
                events.back().inserts.push_back(Unquoted(line));
            }
        }
        return events;
    }

  private:
    static std::size_t Size() {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(kCaptureFile, GetFileExInfoStandard, &data)) return 0;
        return data.nFileSizeLow;
    }
    static std::string ReadFrom(std::size_t offset) {
        HANDLE file = CreateFileW(kCaptureFile, GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return {};
        std::string text;
        LARGE_INTEGER start{};
        start.QuadPart = static_cast<LONGLONG>(offset);
        if (SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
            char buffer[4096];
            DWORD got = 0;
            while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
                text.append(buffer, got);
        }
        CloseHandle(file);
        return text;
    }

    std::size_t from_ = 0;
};

// The inserts a case looks at: %1, %4, %6, %7, %8 and %9 as they must be; %2 and %3 from the
// status in the event; %5 where it was raised, as a source file and line.
struct ExpectedEvent {
    Message message;
    const wchar_t* when;
    const wchar_t* doing;
    const wchar_t* raisedIn;  // what %5 holds ("file.cpp:line"); empty for a part's event
    const wchar_t* file;
    const wchar_t* folder;
    const wchar_t* part;
    const wchar_t* document;
};

struct EventCase {
    const char* name;
    std::function<void(faults::World&)> steps;  // returns with the failure's status
    ExpectedEvent expected;
};

void PrintTo(const EventCase& c, std::ostream* out) {
    *out << c.name;
}

void ConnectQuietly(faults::World& world) {
    ASSERT_HR(S_OK, world.Connect());
    ASSERT_EQ(world.connectAnswer, VARIANT_TRUE);
    world.Settle();
}

unsigned TypeOf(Message message) {
    switch (catalogue::SeverityOf(message)) {
        case catalogue::Severity::Error:
            return EVENTLOG_ERROR_TYPE;
        case catalogue::Severity::Warning:
            return EVENTLOG_WARNING_TYPE;
        default:
            return EVENTLOG_INFORMATION_TYPE;
    }
}

const EventCase kCases[] = {
    {"PartChangeFileThatCannotBeDeleted",
     [](faults::World& world) {
         ASSERT_NO_FATAL_FAILURE(ConnectQuietly(world));
         const LONG before = world.EventsFired();
         ASSERT_NO_FATAL_FAILURE(WriteWholeFile(kBvnPath, PartChangeLine("P100")));
         ASSERT_NO_FATAL_FAILURE(SetReadOnly(kBvnPath, true));
         EXPECT_TRUE(world.SettleAfter(before));
         ASSERT_NO_FATAL_FAILURE(SetReadOnly(kBvnPath, false));
     },
     {Message::kPartChangeFileNotDeleted, L"At a part change,", L"deleting the part-change file",
      L".cpp:", kBvnPath, kArmdataFolder, L"", L""}},
    {"StalePartChangeFileThatCannotBeDeletedAtConnect",
     [](faults::World& world) {
         ASSERT_NO_FATAL_FAILURE(WriteWholeFile(kBvnPath, PartChangeLine("P100")));
         ASSERT_NO_FATAL_FAILURE(SetReadOnly(kBvnPath, true));
         EXPECT_TRUE(FAILED(world.Connect()));
         ASSERT_NO_FATAL_FAILURE(SetReadOnly(kBvnPath, false));
     },
     {Message::kLeftoverNotDeleted, L"While connecting,",
      L"deleting the part-change file left from before", L".cpp:", kBvnPath, kArmdataFolder, L"",
      L""}},
    {"DocumentThatTheHostFailsToOpen",
     [](faults::World& world) {
         ASSERT_NO_FATAL_FAILURE(ConnectQuietly(world));
         const win32::Bstr open(std::wstring(L"Open"));
         ASSERT_HR(S_OK, world.Host().FailNext(open.Get(), static_cast<LONG>(E_FAIL), 0));
         EXPECT_TRUE(world.NamePart(PartChangeLine("P100")));
     },
     {Message::kDocumentNotOpenedByHost, L"At a part change,", L"opening the part document",
      L".cpp:", kBvnPath, kArmdataFolder, L"", L""}},
    {"LineWithoutItsLineEnd",
     [](faults::World& world) {
         ASSERT_NO_FATAL_FAILURE(ConnectQuietly(world));
         EXPECT_TRUE(world.NamePart("PART:P100"));
     },
     {Message::kPartNameIncomplete, L"At a part change,", L"reading the part name", L".cpp:",
      kBvnPath, kArmdataFolder, L"", L""}},
    {"PartWithoutDocument",
     [](faults::World& world) {
         ASSERT_NO_FATAL_FAILURE(ConnectQuietly(world));
         EXPECT_TRUE(world.NamePart(PartChangeLine("P999")));
     },
     {Message::kPartNotOpenedNoDocument, L"At a part change,", L"", L"", L"", L"", L"P999",
      L"C:\\Parts\\P999\\P999.pwi"}},
    {"PartNameLeadingOutOfThePartsDirectory",
     [](faults::World& world) {
         ASSERT_NO_FATAL_FAILURE(ConnectQuietly(world));
         EXPECT_TRUE(world.NamePart(PartChangeLine("..\\P1")));
     },
     {Message::kPartNotOpenedOutside, L"At a part change,", L"", L"", L"", L"", L"..\\P1",
      L"C:\\Parts\\..\\P1\\..\\P1.pwi"}},
    {"OpenedDocumentWhereTheSiteAsksForIt",
     [](faults::World& world) {
         HKEY key = nullptr;
         ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kMachineKey, 0, nullptr, 0, KEY_SET_VALUE,
                                   nullptr, &key, nullptr),
                   ERROR_SUCCESS);
         const DWORD on = 1;
         RegSetValueExW(key, L"EventPerOpenedDocument", 0, REG_DWORD,
                        reinterpret_cast<const BYTE*>(&on), sizeof on);
         RegCloseKey(key);
         ASSERT_NO_FATAL_FAILURE(ConnectQuietly(world));
         EXPECT_TRUE(world.NamePart(PartChangeLine("P100")));
         RegDeleteKeyW(HKEY_LOCAL_MACHINE, kMachineKey);
     },
     {Message::kPartOpened, L"At a part change,", L"", L"", L"", L"", L"P100",
      L"C:\\Parts\\P100\\P100.pwi"}},
};

class EventLogCaseTest : public AddInFixture, public ::testing::WithParamInterface<EventCase> {};

TEST_P(EventLogCaseTest, WritesOneEventWithItsIdentifierTypeAndInserts) {
    const EventCase& c = GetParam();
    EventCapture capture;
    ASSERT_NO_FATAL_FAILURE(c.steps(World()));
    const std::vector<WrittenEvent> events = capture.Events();
    ASSERT_EQ(events.size(), 1u) << "events written";
    const WrittenEvent& event = events.front();
    const ExpectedEvent& expected = c.expected;
    EXPECT_EQ(event.id, static_cast<std::uint32_t>(expected.message)) << std::hex << event.id;
    EXPECT_EQ(event.type, TypeOf(expected.message));
    ASSERT_EQ(event.inserts.size(), 10u);
    EXPECT_EQ(event.inserts[0], expected.when);
    EXPECT_EQ(event.inserts[3], expected.doing);
    EXPECT_EQ(event.inserts[5], expected.file);
    EXPECT_EQ(event.inserts[6], expected.folder);
    EXPECT_EQ(event.inserts[7], expected.part);
    EXPECT_EQ(event.inserts[8], expected.document);
    EXPECT_EQ(event.inserts[9], L"") << "nothing was left out before";
    if (*expected.raisedIn) {
        // The status in words, and the debugger line as the event's data.
        EXPECT_EQ(event.inserts[2].rfind(L"0x8", 0), 0u) << event.inserts[2];
        EXPECT_EQ(
            event.inserts[1],
            catalogue::StatusInWords(static_cast<std::uint32_t>(std::stoul(
                std::string(event.inserts[2].begin(), event.inserts[2].end()), nullptr, 16))));
        EXPECT_NE(event.inserts[4].find(expected.raisedIn), std::wstring::npos) << event.inserts[4];
        EXPECT_GT(event.dataSize, 0u);
    } else {
        EXPECT_EQ(event.inserts[1], L"");
        EXPECT_EQ(event.inserts[4], L"");
    }
    EXPECT_HR(S_OK, World().Disconnect());
}

INSTANTIATE_TEST_SUITE_P(Kinds, EventLogCaseTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

class EventLogTest : public AddInFixture {};

TEST_F(EventLogTest, APartChangeThatWorksWritesNothing) {
    EventCapture capture;
    ASSERT_NO_FATAL_FAILURE(ConnectQuietly(World()));
    EXPECT_TRUE(World().NamePart(PartChangeLine("P100")));
    EXPECT_HR(S_OK, World().Disconnect());
    EXPECT_EQ(capture.Events().size(), 0u);
}

// The same failure again and again within the minute: one event, the rest left out.
TEST_F(EventLogTest, AFloodOfOneFailureIsOneEvent) {
    EventCapture capture;
    ASSERT_NO_FATAL_FAILURE(ConnectQuietly(World()));
    for (int change = 0; change < 20; ++change) {
        const LONG before = World().EventsFired();
        ASSERT_NO_FATAL_FAILURE(WriteWholeFile(kBvnPath, "PART:P100"));
        EXPECT_TRUE(World().SettleAfter(before));
    }
    EXPECT_GE(World().EventsFired(), 20);
    const std::vector<WrittenEvent> events = capture.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().id, static_cast<std::uint32_t>(Message::kPartNameIncomplete));
    EXPECT_HR(S_OK, World().Disconnect());
}

}  // namespace
}  // namespace brevon::integration

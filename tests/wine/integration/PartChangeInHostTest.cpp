// The watcher's events through the real DLL: the arm software writes the part-change file,
// the stand-in watcher reports it, and the add-in reads it with the real file-system object,
// deletes it and drives the stand-in host.
#include <windows.h>

#include <objbase.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "AddInFixture.h"
#include "Machine.h"
#include "PrefixDrive.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/Unique.h"
#include "tests/wine/support/StatusAssertions.h"

namespace brevon::integration {
namespace {

constexpr HRESULT kPermissionDenied = static_cast<HRESULT>(0x800A0046);

std::vector<std::wstring> Opened(const std::wstring& path) {
    return {L"ActiveDocument", L"Documents", L"Open(\"" + path + L"\", missing, missing, missing)",
            L"RunCommand(35010)", L"RunCommand(35005)"};
}

std::wstring MissingBox(const std::wstring& path) {
    return L"box \"Error\" exclamation \"Cannot Find The Folder " + path + L"\"";
}

const std::wstring kWarningBox =
    L"box \"WARNING!\" exclamation \"WARNING!\r\nANY PREVIOUSLY MADE ALIGNMENTS ARE INVALID!\"";

enum class PartsFolder {
    Parts,    // the setting C:\Parts
    Default,  // no setting: the default C:\Ruza\Parts\, which exists
};

struct PartChangeCase {
    const char* name;
    PartsFolder parts;
    const wchar_t* activeDocument;  // nullptr: none
    std::string content;
    std::vector<std::wstring> actions;
    bool fileStays;
    HRESULT answered;  // what the add-in answers the watcher
};

class PartChangeTest : public AddInFixture {
  protected:
    void ConnectQuietly() {
        ASSERT_HR(S_OK, Connect());
        ASSERT_EQ(ConnectAnswer(), VARIANT_TRUE);
        ASSERT_EQ(Actions().size(), 5u) << "a connect without boxes or dialog";
        ClearJournal();
    }
};

void PrintTo(const PartChangeCase& c, std::ostream* out) {
    *out << c.name;
}

class PartChangeCaseTest : public PartChangeTest,
                           public ::testing::WithParamInterface<PartChangeCase> {};

TEST_P(PartChangeCaseTest, HandlesTheFileTheArmSoftwareWrites) {
    const PartChangeCase& c = GetParam();
    if (c.parts == PartsFolder::Default) {
        RemovePartDirectorySetting();
        ASSERT_NO_FATAL_FAILURE(MakePartDocument(L"C:\\Ruza\\Parts", L"P100"));
    }
    ASSERT_NO_FATAL_FAILURE(ConnectQuietly());
    if (c.activeDocument) World().SetActiveDocument(c.activeDocument);

    EXPECT_TRUE(World().NamePart(c.content));
    EXPECT_EQ(Actions(), c.actions);
    EXPECT_EQ(FileExists(kBvnPath), c.fileStays);
    faults::ExpectEventsAnswered(c.answered);
    EXPECT_HR(c.answered, World().LastEventStatus());
}

const std::wstring kP100 = L"C:\\Parts\\P100\\P100.pwi";

INSTANTIATE_TEST_SUITE_P(
    Files, PartChangeCaseTest,
    ::testing::Values(
        PartChangeCase{"PartDocumentOpens", PartsFolder::Parts, nullptr, PartChangeLine("P100"),
                       Opened(kP100), false, S_OK},
        PartChangeCase{"DefaultFolderKeepsItsDoubledBackslashToTheOpen", PartsFolder::Default,
                       nullptr, PartChangeLine("P100"),
                       Opened(L"C:\\Ruza\\Parts\\\\P100\\P100.pwi"), false, S_OK},
        PartChangeCase{"DefaultFolderKeepsItsDoubledBackslashToTheBox",
                       PartsFolder::Default,
                       nullptr,
                       PartChangeLine("P200"),
                       {L"ActiveDocument", MissingBox(L"C:\\Ruza\\Parts\\\\P200\\P200.pwi")},
                       false,
                       S_OK},
        PartChangeCase{
            "MoveUpperCase", PartsFolder::Parts, nullptr, PartChangeLine("MOVE"), {}, false, S_OK},
        PartChangeCase{
            "MoveLowerCase", PartsFolder::Parts, nullptr, PartChangeLine("move"), {}, false, S_OK},
        PartChangeCase{
            "MoveMixedCase", PartsFolder::Parts, nullptr, PartChangeLine("Move"), {}, false, S_OK},
        PartChangeCase{"PartAlreadyActive",
                       PartsFolder::Parts,
                       L"P100.pwi",
                       PartChangeLine("P100"),
                       {L"ActiveDocument", L"ActiveDocument", L"Name"},
                       false,
                       S_OK},
        PartChangeCase{"PartDocumentMissing",
                       PartsFolder::Parts,
                       nullptr,
                       PartChangeLine("P404"),
                       {L"ActiveDocument", MissingBox(L"C:\\Parts\\P404\\P404.pwi")},
                       false,
                       S_OK},
        PartChangeCase{"AnotherDocumentActiveWarnsFirst",
                       PartsFolder::Parts,
                       L"Other.pwi",
                       PartChangeLine("P100"),
                       {L"ActiveDocument", L"ActiveDocument", L"Name", kWarningBox, L"Documents",
                        L"Open(\"C:\\Parts\\P100\\P100.pwi\", missing, missing, missing)",
                        L"RunCommand(35010)", L"RunCommand(35005)"},
                       false,
                       S_OK},
        PartChangeCase{"EmptyFileIsOnlyDeleted", PartsFolder::Parts, nullptr, "", {}, false, S_OK},
        PartChangeCase{"LineWithoutCarriageReturnStays",
                       PartsFolder::Parts,
                       nullptr,
                       "PART:P100",
                       {},
                       true,
                       E_INVALIDARG}),
    [](const ::testing::TestParamInfo<PartChangeCase>& param) { return param.param.name; });

TEST_F(PartChangeTest, CompletedLineIsHandledByTheNextEvent) {
    ASSERT_NO_FATAL_FAILURE(ConnectQuietly());
    EXPECT_TRUE(World().NamePart("PART:P100"));
    EXPECT_HR(E_INVALIDARG, World().LastEventStatus());
    EXPECT_TRUE(FileExists(kBvnPath));

    const LONG before = World().EventsFired();
    ASSERT_NO_FATAL_FAILURE(AppendToFile(kBvnPath, "\r\n"));
    EXPECT_TRUE(World().SettleAfter(before));
    EXPECT_EQ(Actions(), Opened(kP100));
    EXPECT_FALSE(FileExists(kBvnPath));
    EXPECT_HR(S_OK, World().LastEventStatus());
}

TEST_F(PartChangeTest, ReadOnlyFileFailsTheEventAndStays) {
    ASSERT_NO_FATAL_FAILURE(ConnectQuietly());
    const LONG before = World().EventsFired();
    // Written and made read-only before the add-in sees the first event.
    ASSERT_NO_FATAL_FAILURE(WriteWholeFile(kBvnPath, PartChangeLine("P100")));
    ASSERT_NO_FATAL_FAILURE(SetReadOnly(kBvnPath, true));
    EXPECT_TRUE(World().SettleAfter(before));

    EXPECT_EQ(Actions(), std::vector<std::wstring>());
    EXPECT_TRUE(FileExists(kBvnPath));
    faults::ExpectEventsAnswered(kPermissionDenied);
    EXPECT_HR(kPermissionDenied, World().LastEventStatus());
}

DWORD WINAPI LetGoOfTheFileLater(void* file) {
    Sleep(300);
    CloseHandle(static_cast<HANDLE>(file));
    return 0;
}

// The arm software may still hold the file when the watcher tells of it (here for 300 ms after
// writing it, letting others only read, as it writes): the add-in takes the part change once
// the writer lets go, instead of failing at the notices that came meanwhile and leaving the
// file untaken, since no notice comes when the writer lets go.
TEST_F(PartChangeTest, FileItsWriterStillHoldsIsTakenOnceTheWriterLetsGo) {
    ASSERT_NO_FATAL_FAILURE(ConnectQuietly());
    const LONG before = World().EventsFired();
    const std::string line = PartChangeLine("P100");
    win32::UniqueFile writer(CreateFileW(kBvnPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer);
    DWORD written = 0;
    ASSERT_TRUE(
        WriteFile(writer.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr));
    // Let go from another thread, while this one lets the watcher's events through.
    const win32::UniqueHandle lettingGo(
        CreateThread(nullptr, 0, LetGoOfTheFileLater, writer.Get(), 0, nullptr));
    ASSERT_TRUE(lettingGo);
    writer.Detach();  // the thread closes it
    EXPECT_TRUE(World().SettleAfter(before));
    WaitForSingleObject(lettingGo.Get(), INFINITE);

    EXPECT_EQ(Actions(), Opened(kP100));
    EXPECT_FALSE(FileExists(kBvnPath));
    faults::ExpectEventsAnswered(S_OK);
}

TEST_F(PartChangeTest, OwnDeletionRaisesAnEventWithoutEffect) {
    ASSERT_NO_FATAL_FAILURE(ConnectQuietly());
    EXPECT_TRUE(World().NamePart(PartChangeLine("P100")));

    // Every call belongs to the first event; the events after it, the deletion's among them,
    // find no file.
    std::vector<std::wstring> calls;
    std::vector<std::wstring> events;
    for (const testing::Sighting& entry : faults::Station::Get().Journal().Entries()) {
        if (entry.kind == testing::Sighting::Kind::Event) {
            events.push_back(entry.text);
        } else {
            EXPECT_TRUE(events.empty())
                << "a call after an event: " << ::testing::PrintToString(entry.text);
            calls.push_back(entry.text);
        }
    }
    EXPECT_EQ(calls, Opened(kP100));
    EXPECT_NE(std::find(events.begin(), events.end(), L"OnFileChanged(2) -> 0x00000000"),
              events.end())
        << "no event for the deletion";
    faults::ExpectEventsAnswered(S_OK);
}

// A parts directory that is a drive alone, P: or P:\, where P: is a drive of the prefix (the
// fixture's parts folder) whose current folder is not its root: the document lies below the
// drive's root, as its path says, wherever the current folder on P: stands.
class PartChangeOnDriveTest : public PartChangeTest,
                              public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(PartChangeOnDriveTest, DriveAloneOpensTheDocumentBelowItsRoot) {
    const std::wstring directory = GetParam();
    ASSERT_NO_FATAL_FAILURE(MakeFolder(std::wstring(kPartsFolder) + L"\\Elsewhere"));
    const PrefixDrive drive(L'P', kPartsFolder);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // Drive P's own current folder, as the process keeps it.
    ASSERT_TRUE(SetEnvironmentVariableW(L"=P:", L"P:\\Elsewhere"));
    wchar_t resolved[MAX_PATH] = {};
    GetFullPathNameW(L"P:", MAX_PATH, resolved, nullptr);
    ASSERT_EQ(std::wstring(resolved), L"P:\\Elsewhere\\") << "drive P's current folder";
    ASSERT_NO_FATAL_FAILURE(SetPartDirectorySetting(directory));
    ASSERT_NO_FATAL_FAILURE(ConnectQuietly());

    EXPECT_TRUE(World().NamePart(PartChangeLine("P100")));
    EXPECT_EQ(Actions(), Opened(directory + L"\\P100\\P100.pwi"));
    EXPECT_FALSE(FileExists(kBvnPath));
    faults::ExpectEventsAnswered(S_OK);
    EXPECT_HR(S_OK, Disconnect());
}

INSTANTIATE_TEST_SUITE_P(Drive, PartChangeOnDriveTest, ::testing::Values(L"P:", L"P:\\"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& param) {
                             return param.index == 0 ? "Alone" : "WithItsRoot";
                         });

struct AnotherThreadsAddIn {
    HRESULT initialized = E_FAIL;
    HRESULT created = E_FAIL;
    HRESULT disconnected = E_FAIL;
};

// Creates an add-in object in a new apartment of its own and disconnects it.
DWORD WINAPI DisconnectOnThisThread(void* parameter) {
    auto& result = *static_cast<AnotherThreadsAddIn*>(parameter);
    result.initialized = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CLSID addInClass{};
        CLSIDFromProgID(L"DI4300BrevonAddIn.cBrevon", &addInClass);
        win32::ComPtr<IPowerSolutionAddIn> addIn;
        result.created = CoCreateInstance(addInClass, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_IPowerSolutionAddIn, addIn.PutVoid());
        if (addIn) result.disconnected = addIn->OnDisconnect(VARIANT_TRUE);
    }
    if (SUCCEEDED(result.initialized)) CoUninitialize();
    return 0;
}

// The parts directory is held per apartment: an add-in object of another thread that
// disconnects clears that thread's copy only.
TEST_F(PartChangeTest, DisconnectOnAnotherThreadLeavesThisThreadsPartsDirectory) {
    ASSERT_NO_FATAL_FAILURE(ConnectQuietly());
    auto outcome = std::make_unique<AnotherThreadsAddIn>();
    const win32::UniqueHandle worker(
        CreateThread(nullptr, 0, DisconnectOnThisThread, outcome.get(), 0, nullptr));
    ASSERT_TRUE(worker);
    if (WaitForSingleObject(worker.Get(), 10000) != WAIT_OBJECT_0) {
        (void)outcome.release();  // the thread may still write to it
        FAIL() << "the other thread did not end";
    }
    EXPECT_HR(S_OK, outcome->initialized);
    EXPECT_HR(S_OK, outcome->created);
    EXPECT_HR(S_OK, outcome->disconnected);

    EXPECT_TRUE(World().NamePart(PartChangeLine("P100")));
    EXPECT_EQ(Actions(), Opened(kP100));
}

}  // namespace
}  // namespace brevon::integration

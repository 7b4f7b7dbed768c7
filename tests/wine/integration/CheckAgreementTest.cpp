// The station check and the add-in on the same station state: for each value of the arm
// software's entry, the folder the check reports is the one whose part-change file the real
// DLL watches (sBvnPath after connect); for each value of the parts directory setting, the
// document the check names for a part is the one the DLL opens for it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "AddInFixture.h"
#include "Machine.h"
#include "TestProgram.h"
#include "platform/win32/com/Unique.h"
#include "platform/win32/com/Wow64.h"

namespace brevon::integration {
namespace {

constexpr wchar_t kArmKey[] = L"Software\\Tarvik\\Orvanis\\2.2\\General";
constexpr wchar_t kSettingKey[] =
    L"Software\\VB and VBA Program Settings\\DI4300BrevonAddIn\\General";

struct StoredValue {
    const char* what;
    DWORD type;
    std::wstring data;
    bool terminated;  // stored with its terminating zero, as most writers store it
};

void Store(HKEY root, const wchar_t* path, const wchar_t* name, const StoredValue& value) {
    win32::UniqueKey key;
    ASSERT_EQ(
        RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Put(), nullptr),
        ERROR_SUCCESS);
    const std::size_t characters = value.data.size() + (value.terminated ? 1 : 0);
    ASSERT_EQ(RegSetValueExW(key.Get(), name, 0, value.type,
                             reinterpret_cast<const BYTE*>(value.data.c_str()),
                             static_cast<DWORD>(characters * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

std::wstring FromUtf8(const std::string& text) {
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

// The report's lines as they were before it broke them to fit its width: a line that starts
// with spaces, other than a "What to do" line, continues the one above.
std::wstring Unwrapped(const std::wstring& text) {
    std::wstring out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = text.substr(start, end - start);
        const std::size_t words = line.find_first_not_of(L' ');
        if (words > 0 && words != std::wstring::npos &&
            line.rfind(L"         What to do: ", 0) != 0 && out.size() >= 2) {
            out.resize(out.size() - 2);
            out += L' ' + line.substr(words);
        } else {
            out += line;
        }
        out += L"\r\n";
        start = end + 2;
    }
    return out;
}

// The check's text report, as a technician's redirected output holds it, unwrapped.
std::wstring RunStationCheck(const std::wstring& arguments = L"") {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    win32::UniqueHandle readEnd;
    win32::UniqueHandle writeEnd;
    if (!CreatePipe(readEnd.Put(), writeEnd.Put(), &inherit, 0)) return L"<no pipe>";
    SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd.Get();
    startup.hStdError = writeEnd.Get();
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + StationCheckFile() + L"\" " + arguments;
    if (!CreateProcessW(StationCheckFile().c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                        nullptr, nullptr, &startup, &process))
        return L"<the check did not start>";
    const win32::UniqueHandle thread(process.hThread);
    const win32::UniqueHandle child(process.hProcess);
    writeEnd.Reset();
    std::string output;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(readEnd.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
        output.append(buffer, read);
    WaitForSingleObject(child.Get(), 60000);
    return Unwrapped(FromUtf8(output));
}

// The folder of the check's arm-software-entry line (`... = "folder".`, on 64-bit Windows
// followed by the registry view it was found in); nothing when the check found none the add-in
// could use.
std::optional<std::wstring> ReportedArmFolder(const std::wstring& report) {
    const std::wstring head = L"ok       The arm software's entry ";
    const std::size_t line = report.find(head);
    if (line == std::wstring::npos) return std::nullopt;
    const std::size_t end = report.rfind(L"\".", report.find(L"\r\n", line));
    const std::size_t start = report.rfind(L" = \"", end);
    if (end == std::wstring::npos || start == std::wstring::npos || start < line)
        return std::nullopt;
    return report.substr(start + 4, end - start - 4);
}

// The document of the check's part line (`its document X exists; ...`); nothing when the
// check found none that the add-in would open.
std::optional<std::wstring> ReportedDocument(const std::wstring& report) {
    const std::wstring head = L"its document ";
    const std::size_t start = report.find(head);
    const std::size_t end = report.find(L" exists; the add-in would open it.", start);
    if (start == std::wstring::npos || end == std::wstring::npos) return std::nullopt;
    return report.substr(start + head.size(), end - start - head.size());
}

// The document of the host's Open call among the add-in's actions; nothing without one.
std::optional<std::wstring> OpenedDocument(const std::vector<std::wstring>& actions) {
    const std::wstring head = L"Open(\"";
    for (const std::wstring& action : actions)
        if (action.rfind(head, 0) == 0)
            return action.substr(head.size(), action.find(L'"', head.size()) - head.size());
    return std::nullopt;
}

using CheckAgreement = AddInFixture;

TEST_F(CheckAgreement, TheCheckReportsTheArmFolderWhosePartChangeFileTheAddInWatches) {
    const StoredValue values[] = {
        {"plain", REG_SZ, L"C:\\Arm", true},
        {"without its terminating zero", REG_SZ, L"C:\\Arm", false},
        {"a zero inside", REG_SZ, std::wstring(L"C:\\Arm\0C:\\Elsewhere", 18), true},
        {"ending in a backslash", REG_SZ, L"C:\\Arm\\", true},
        {"empty", REG_SZ, L"", true},
        {"longer than the first read", REG_SZ, L"C:\\" + std::wstring(300, L'a'), true},
        {"a character the code page lacks", REG_SZ, L"C:\\Arm\x0416", true},
        {"expandable text", REG_EXPAND_SZ, L"C:\\Arm", true},
        {"a number", REG_DWORD, std::wstring(L"\x0001\x0000", 2), false},
    };
    for (const StoredValue& value : values) {
        SCOPED_TRACE(value.what);
        ASSERT_NO_FATAL_FAILURE(Store(HKEY_LOCAL_MACHINE, kArmKey, L"Directory", value));
        Connect();
        const std::wstring watched = BvnPath();
        Disconnect();
        const std::wstring report = RunStationCheck();
        const std::optional<std::wstring> folder = ReportedArmFolder(report);
        if (folder)
            EXPECT_EQ(*folder + L"\\Armdata\\Brevon.txt", watched) << report;
        else
            EXPECT_EQ(watched, L"") << report;
    }
}

// On 64-bit Windows: the view whose folder the add-in watches is the one the check reports, and
// the check names what the other view holds that the add-in does not use.
TEST_F(CheckAgreement, TheCheckTellsWhichRegistryViewTheAddInTakesTheArmFolderFrom) {
    if (!win32::RunsInThe32BitLayer()) GTEST_SKIP() << "32-bit Windows has one view";
    const struct {
        const char* what;
        const wchar_t* folder32;  // nullptr: no key; empty: the key without its value
        const wchar_t* folder64;
        const wchar_t* says;  // a piece of the check's arm-software-entry line
    } cases[] = {
        {"the 64-bit view only", nullptr, L"C:\\Arm64", L"Found in the registry's 64-bit view"},
        {"the 32-bit key without its value, the value in the 64-bit view", L"", L"C:\\Arm64",
         L"has no value \"Directory\". Found in the registry's 32-bit view. The registry's 64-bit "
         L"view holds it, \"Directory\" = \"C:\\Arm64\" (REG_SZ): the add-in does not use it"},
        {"each view a folder of its own", L"C:\\Arm", L"C:\\Arm64",
         L"holds another value, \"Directory\" = \"C:\\Arm64\" (REG_SZ): the add-in does not use "
         L"it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveArmKey();
        if (c.folder32 && *c.folder32) {
            ASSERT_NO_FATAL_FAILURE(SetArmDirectory(c.folder32, RegistryView::Bits32));
        } else if (c.folder32) {
            win32::UniqueKey key;
            ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kArmKey, 0, nullptr, 0,
                                      KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, key.Put(), nullptr),
                      ERROR_SUCCESS);
        }
        ASSERT_NO_FATAL_FAILURE(SetArmDirectory(c.folder64, RegistryView::Bits64));
        Connect();
        const std::wstring watched = BvnPath();
        Disconnect();
        const std::wstring report = RunStationCheck();
        EXPECT_NE(report.find(c.says), std::wstring::npos) << report;
        const std::optional<std::wstring> folder = ReportedArmFolder(report);
        if (folder)
            EXPECT_EQ(*folder + L"\\Armdata\\Brevon.txt", watched) << report;
        else
            EXPECT_EQ(watched, L"") << report;
    }
    RemoveArmKey();
}

TEST_F(CheckAgreement, TheCheckNamesTheDocumentTheAddInOpensForEachSetting) {
    struct Case {
        StoredValue setting;
        const wchar_t* folder;  // where the add-in will look, made with the part's document
        const wchar_t* part;    // one per case, so that no case's document is the active one
    };
    const Case cases[] = {
        {{"text", REG_SZ, L"C:\\Parts", true}, L"C:\\Parts", L"P101"},
        {{"text ending in a backslash", REG_SZ, L"C:\\Parts\\", true}, L"C:\\Parts", L"P102"},
        {{"text without its terminating zero", REG_SZ, L"C:\\Parts", false}, L"C:\\Parts", L"P103"},
        {{"a number", REG_DWORD, std::wstring(L"\x0001\x0000", 2), false},
         kDefaultPartsFolder,
         L"P104"},
        {{"expandable text", REG_EXPAND_SZ, L"C:\\Parts", true}, kDefaultPartsFolder, L"P105"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.what);
        ASSERT_NO_FATAL_FAILURE(Store(HKEY_CURRENT_USER, kSettingKey, L"PartDirectory", c.setting));
        ASSERT_NO_FATAL_FAILURE(MakePartDocument(c.folder, c.part));
        Connect();
        ClearJournal();
        const std::string name(c.part, c.part + std::wcslen(c.part));
        EXPECT_TRUE(World().NamePart(PartChangeLine(name)));
        const std::optional<std::wstring> opened = OpenedDocument(Actions());
        Disconnect();
        const std::wstring report = RunStationCheck(std::wstring(L"--part ") + c.part);
        ASSERT_TRUE(opened) << "the add-in opened nothing";
        EXPECT_EQ(ReportedDocument(report), opened) << report;
    }
}

}  // namespace
}  // namespace brevon::integration

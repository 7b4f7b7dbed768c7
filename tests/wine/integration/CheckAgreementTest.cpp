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

// The check's text report, as a technician's redirected output holds it.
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
    return FromUtf8(output);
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

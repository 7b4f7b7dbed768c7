// The station check and the add-in on the same station state: for each value of the arm
// software's entry, the folder the check reports is the one whose part-change file the real
// DLL watches (sBvnPath after connect).
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "AddInFixture.h"
#include "Machine.h"
#include "TestProgram.h"
#include "platform/win32/com/Unique.h"

namespace brevon::integration {
namespace {

constexpr wchar_t kArmKey[] = L"Software\\Tarvik\\Orvanis\\2.2\\General";

struct ArmValue {
    const char* what;
    DWORD type;
    std::wstring data;
    bool terminated;  // stored with its terminating zero, as most writers store it
};

void StoreArmValue(const ArmValue& value) {
    win32::UniqueKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kArmKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              key.Put(), nullptr),
              ERROR_SUCCESS);
    const std::size_t characters = value.data.size() + (value.terminated ? 1 : 0);
    ASSERT_EQ(RegSetValueExW(key.Get(), L"Directory", 0, value.type,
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
std::wstring RunStationCheck() {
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
    std::wstring commandLine = L"\"" + StationCheckFile() + L"\"";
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

// The folder of the check's arm-software-entry line (`... = "folder".`); nothing when the
// check found none the add-in could use.
std::optional<std::wstring> ReportedArmFolder(const std::wstring& report) {
    const std::wstring head = L"ok       The arm software's entry ";
    const std::size_t line = report.find(head);
    if (line == std::wstring::npos) return std::nullopt;
    const std::size_t end = report.find(L"\".\r\n", line);
    const std::size_t start = report.rfind(L" = \"", end);
    if (end == std::wstring::npos || start == std::wstring::npos || start < line)
        return std::nullopt;
    return report.substr(start + 4, end - start - 4);
}

using CheckAgreement = AddInFixture;

TEST_F(CheckAgreement, TheCheckReportsTheArmFolderWhosePartChangeFileTheAddInWatches) {
    const ArmValue values[] = {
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
    for (const ArmValue& value : values) {
        SCOPED_TRACE(value.what);
        ASSERT_NO_FATAL_FAILURE(StoreArmValue(value));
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

}  // namespace
}  // namespace brevon::integration

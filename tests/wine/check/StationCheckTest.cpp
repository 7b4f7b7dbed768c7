// BrevonCheck.exe against stations in known states, each made in this test's prefix:
//   brevon_check_tests <signed DI4300BrevonAddIn.dll> <signed BrevonCheck.exe>
//                      <unsigned DI4300BrevonAddIn.dll> <older signed DI4300BrevonAddIn.dll>
//                      <DI4300BrevonAddIn.dll signed by another signer> <slow-paths.conf>
//                      [gtest options]
// A station in order has the signed add-in beside the check, as a release installs them.
// Every Wine process of the test preloads the slow file server (SlowPaths.c), which its
// settings file, absent but while a case runs, makes hold up the paths it names.
#include <windows.h>

#include <aclapi.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/com/Wow64.h"
#include "tests/wine/check/CheckOutput.h"
#include "tests/wine/support/ThreadStarts.h"

namespace {

std::wstring gAddInSource;
std::wstring gUnsignedAddInSource;
std::wstring gCheckSource;
std::wstring gOlderAddInSource;
std::wstring gOtherSignerAddInSource;
std::wstring gSlowPathsSettings;

// Where the package installs: the 32-bit programs' folder, Program Files (x86) on 64-bit Windows.
std::wstring InstallFolder() {
    wchar_t folder[MAX_PATH] = {};
    ExpandEnvironmentStringsW(L"%ProgramFiles%\\Brevon", folder, MAX_PATH);
    return folder;
}
const std::wstring kInstallFolderPath = InstallFolder();
const std::wstring kAddInPath = kInstallFolderPath + L"\\DI4300BrevonAddIn.dll";
const std::wstring kCheckPath = kInstallFolderPath + L"\\BrevonCheck.exe";
const wchar_t* const kInstallFolder = kInstallFolderPath.c_str();
const wchar_t* const kAddIn = kAddInPath.c_str();
const wchar_t* const kCheck = kCheckPath.c_str();
constexpr wchar_t kArmKey[] = L"Software\\Tarvik\\Orvanis\\2.2\\General";
constexpr wchar_t kSettingKey[] =
    L"Software\\VB and VBA Program Settings\\DI4300BrevonAddIn\\General";
constexpr wchar_t kPartChangeFile[] = L"C:\\Orvanis\\Armdata\\Brevon.txt";
constexpr wchar_t kOtherFolder[] = L"C:\\Elsewhere";
constexpr wchar_t kOtherAddIn[] = L"C:\\Elsewhere\\DI4300BrevonAddIn.dll";

std::wstring WindowsPath(std::wstring path) {
    if (path.empty() || path.front() != L'/') return path;
    for (wchar_t& character : path)
        if (character == L'/') character = L'\\';
    return L"Z:" + path;
}

// In the test's own registry view (the 32-bit one) unless `view` is KEY_WOW64_64KEY.
void SetText(HKEY root, const wchar_t* path, const wchar_t* name, const std::wstring& text,
             DWORD type = REG_SZ, REGSAM view = 0) {
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

// A value of any type, of exactly these bytes.
void SetBytes(HKEY root, const wchar_t* path, const wchar_t* name, DWORD type,
              const std::string& bytes) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                   static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
}

void WriteFile(const std::wstring& path, const std::string& content) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
}

// Calls one of a module's registration exports, and lets the module go again.
HRESULT CallRegistration(const wchar_t* module, const char* exportName) {
    const HMODULE loaded = LoadLibraryW(module);
    if (!loaded) return HRESULT_FROM_WIN32(GetLastError());
    using Registration = HRESULT(STDAPICALLTYPE*)();
    const auto call =
        reinterpret_cast<Registration>(reinterpret_cast<void*>(GetProcAddress(loaded, exportName)));
    const HRESULT status = call ? call() : E_FAIL;
    FreeLibrary(loaded);
    return status;
}

HRESULT CallRegistration(const char* exportName) {
    return CallRegistration(kAddIn, exportName);
}

HRESULT CallScriptingRuntime(const char* exportName) {
    return CallRegistration(L"scrrun.dll", exportName);
}

// Changes one letter of the add-in's file description in its version block: the file still
// loads and works, but no longer matches its signature.
void AlterAfterSigning(const wchar_t* path) {
    const HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const DWORD size = GetFileSize(file, nullptr);
    std::string bytes(size, '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), size, &read, nullptr);
    const std::string description("B\0r\0e\0v\0o\0n\0 \0A\0d\0d\0", 20);
    const std::size_t at = bytes.find(description);
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'b';
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), size, &written, nullptr);
    CloseHandle(file);
}

// Gives the Armdata folder a security of its own, on the folder and on what is made in it:
// everyone, the user running the tests among them, is denied `denied` and granted the rest.
// Wine keeps no security descriptor of a file's own: it turns the list into the Unix
// permissions and reads them back as one, so that denying writing is what denies deleting.
void SetArmdataSecurity(DWORD denied) {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    ASSERT_TRUE(
        AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    EXPLICIT_ACCESSW entries[2] = {};
    for (EXPLICIT_ACCESSW& entry : entries) {
        entry.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
        entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
        entry.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
    }
    // Denied first, as Windows orders them; Wine keeps the order given.
    entries[0].grfAccessPermissions = denied;
    entries[0].grfAccessMode = DENY_ACCESS;
    entries[1].grfAccessPermissions = FILE_ALL_ACCESS;
    entries[1].grfAccessMode = GRANT_ACCESS;
    PACL list = nullptr;
    ASSERT_EQ(SetEntriesInAclW(denied ? 2 : 1, denied ? entries : entries + 1, nullptr, &list),
              ERROR_SUCCESS);
    std::wstring folder = L"C:\\Orvanis\\Armdata";
    const DWORD status =
        SetNamedSecurityInfoW(folder.data(), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, list, nullptr);
    LocalFree(list);
    FreeSid(everyone);
    ASSERT_EQ(status, static_cast<DWORD>(ERROR_SUCCESS));
}

struct CheckRun {
    DWORD exitStatus = 99;
    std::string output;
};

// The check with its output going to `output` (a pipe's write end or a file); the exit status.
DWORD StartCheck(const std::wstring& arguments, HANDLE output,
                 const std::function<void(HANDLE process)>& drain) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + std::wstring(kCheck) + L"\" " + arguments;
    DWORD exitStatus = 99;
    const BOOL started = CreateProcessW(kCheck, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    CloseHandle(output);
    if (started) {
        drain(process.hProcess);
        exitStatus = brevon::testing::WaitForCheck(process.hProcess);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    return exitStatus;
}

CheckRun RunCheck(const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    CheckRun run;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    run.exitStatus = StartCheck(arguments, writeEnd, [&](HANDLE process) {
        run.output = brevon::testing::ReadCheckOutput(readEnd, process);
    });
    CloseHandle(readEnd);
    return run;
}

// The check's output redirected to a file, as "BrevonCheck > report.txt" makes it.
CheckRun RunCheckIntoFile(const std::wstring& arguments) {
    constexpr wchar_t kReport[] = L"C:\\report.txt";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    CheckRun run;
    const HANDLE file = CreateFileW(kReport, GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return run;
    run.exitStatus = StartCheck(arguments, file, [](HANDLE) {});
    const HANDLE reader = CreateFileW(kReport, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(reader, buffer, sizeof buffer, &read, nullptr) && read > 0)
        run.output.append(buffer, read);
    CloseHandle(reader);
    DeleteFileW(kReport);
    return run;
}

// A line of the text report: its mark and a piece of what it says.
struct Line {
    const char* mark;  // "ok", "PROBLEM", "note"
    const char* name;  // the check's name in the JSON report
    const char* says;  // part of its detail, as the text report shows it
};

std::string JsonEscaped(const std::string& text) {
    std::string out;
    for (char character : text) {
        if (character == '\\' || character == '"') out += '\\';
        out += character;
    }
    return out;
}

void ExpectLine(const std::string& text, const std::string& json, const Line& line) {
    SCOPED_TRACE(line.name);
    const std::string mark = line.mark;
    bool found = false;
    std::size_t start = 0;
    while (start < text.size() && !found) {
        const std::size_t end = text.find('\n', start);
        const std::string one = text.substr(start, end == std::string::npos ? end : end - start);
        found = one.rfind(mark + " ", 0) == 0 && one.find(line.says) != std::string::npos;
        start = end == std::string::npos ? text.size() : end + 1;
    }
    EXPECT_TRUE(found) << "no line \"" << mark << " ... " << line.says << "\" in\n" << text;
    const std::string object = std::string("{\"name\":\"") + line.name +
                               "\",\"ok\":" + (mark == "PROBLEM" ? "false" : "true") +
                               ",\"note\":" + (mark == "note" ? "true" : "false") +
                               ",\"detail\":\"";
    const std::size_t at = json.find(object);
    ASSERT_NE(at, std::string::npos) << object << " not in\n" << json;
    const std::size_t detailEnd = json.find("\",\"advice\":", at);
    EXPECT_NE(json.substr(at, detailEnd - at).find(JsonEscaped(line.says)), std::string::npos)
        << json.substr(at, detailEnd - at);
    if (mark == "PROBLEM") {
        EXPECT_NE(json.compare(detailEnd, 13, "\",\"advice\":\"\""), 0)
            << "a problem without advice";
    }
}

constexpr wchar_t kHostLibraryKey[] = L"{010A4F90-B6F6-11D4-97C9-0010B50AA7D5}";
constexpr wchar_t kWatcherClassKey[] = L"{2E367A73-5F92-11D3-A03F-0060B057490A}";

void DeleteTree(HKEY root, const wchar_t* parent, const wchar_t* name, REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, parent, 0, KEY_ALL_ACCESS | view, &key) != ERROR_SUCCESS) return;
    RegDeleteTreeW(key, name);
    RegCloseKey(key);
}

// A station in order: the add-in installed beside the check and registered, the arm
// software's entry and folders, a parts directory with one part.
void MakeStationInOrder() {
    CreateDirectoryW(kInstallFolder, nullptr);
    ASSERT_TRUE(CopyFileW(gAddInSource.c_str(), kAddIn, FALSE));
    ASSERT_TRUE(CopyFileW(gCheckSource.c_str(), kCheck, FALSE));
    ASSERT_EQ(CallRegistration("DllRegisterServer"), S_OK);
    SetText(HKEY_LOCAL_MACHINE, kArmKey, L"Directory", L"C:\\Orvanis");
    CreateDirectoryW(L"C:\\Orvanis", nullptr);
    CreateDirectoryW(L"C:\\Orvanis\\Armdata", nullptr);
    CreateDirectoryW(L"C:\\Parts", nullptr);
    CreateDirectoryW(L"C:\\Parts\\P100", nullptr);
    WriteFile(L"C:\\Parts\\P100\\P100.pwi", "inspection");
    SetText(HKEY_CURRENT_USER, kSettingKey, L"PartDirectory", L"C:\\Parts");
}

void ClearStation() {
    CallRegistration("DllUnregisterServer");
    DeleteFileW(kAddIn);
    DeleteFileW(kOtherAddIn);
    SetFileAttributesW(kPartChangeFile, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(kPartChangeFile);
    RemoveDirectoryW(kPartChangeFile);
    // With any security of its own.
    RemoveDirectoryW(L"C:\\Orvanis\\Armdata");
    for (const REGSAM view : {REGSAM{0}, REGSAM{KEY_WOW64_64KEY}}) {
        DeleteTree(HKEY_LOCAL_MACHINE, L"Software", L"Tarvik", view);
        DeleteTree(HKEY_CLASSES_ROOT, L"TypeLib", kHostLibraryKey, view);
        DeleteTree(HKEY_CLASSES_ROOT, L"CLSID", kWatcherClassKey, view);
    }
    CallScriptingRuntime("DllRegisterServer");
}

// Every case starts in order and spoils one thing.
class StationCheck : public ::testing::Test {
  protected:
    void SetUp() override { MakeStationInOrder(); }
    void TearDown() override { ClearStation(); }
};

struct StationCase {
    const char* state;
    std::function<void()> spoil;
    const wchar_t* arguments;
    DWORD exitStatus;
    std::vector<Line> lines;
};

const Line kAllOk[] = {
    {"ok", "add-in-registration", "The add-in is registered: DI4300BrevonAddIn.cBrevon"},
    {"ok", "add-in-file", "the one installed with this check"},
    {"ok", "add-in-signature", "is signed by"},
    {"ok", "add-in-creation", "offers the host's add-in interface"},
    {"ok", "add-in-type-library", "is registered"},
    {"note", "host-add-in-manager", "PowerINSPECT seems not to be installed yet"},
    {"note", "host-file-watcher", "PowerINSPECT seems not to be installed yet"},
    {"ok", "arm-software-entry",
     "Software\\Tarvik\\Orvanis\\2.2\\General \"Directory\" (REG_SZ, 22 bytes) = \"C:\\Orvanis\""},
    {"ok", "arm-software-folder", "C:\\Orvanis and its Armdata folder exist"},
    {"ok", "part-change-file", "no part-change file is waiting"},
    {"ok", "armdata-rights", "may create, read and delete files in C:\\Orvanis\\Armdata"},
    {"ok", "parts-directory", "C:\\Parts (its setting) exists and holds 1 part folder"},
    {"ok", "parts-directory-answer", "The parts directory C:\\Parts answered in "},
    {"ok", "file-services", "the add-in uses it"},
};

std::vector<StationCase> Cases() {
    std::vector<StationCase> cases = {
        {"in order", [] {}, L"", 0, {std::begin(kAllOk), std::end(kAllOk)}},
        {"add-in not registered",
         [] { ASSERT_EQ(CallRegistration("DllUnregisterServer"), S_OK); },
         L"",
         1,
         {{"PROBLEM", "add-in-registration", "The add-in is not registered on this station"}}},
        {"server file gone",
         [] { ASSERT_TRUE(DeleteFileW(kAddIn)); },
         L"",
         1,
         {{"PROBLEM", "add-in-file", "Brevon\\DI4300BrevonAddIn.dll is missing"}}},
        {"add-in not signed",
         [] { ASSERT_TRUE(CopyFileW(gUnsignedAddInSource.c_str(), kAddIn, FALSE)); },
         L"",
         1,
         {{"PROBLEM", "add-in-signature", "DI4300BrevonAddIn.dll is not signed"},
          {"ok", "add-in-creation", "offers the host's add-in interface"}}},
        {"add-in changed after signing",
         [] { AlterAfterSigning(kAddIn); },
         L"",
         1,
         {{"PROBLEM", "add-in-signature", "was changed after it was signed"}}},
        {"arm software entry missing",
         [] { RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Tarvik"); },
         L"",
         1,
         {{"PROBLEM", "arm-software-entry", "registry entry is missing"},
          {"ok", "parts-directory", "exists"}}},
        {"arm software entry of the wrong type",
         [] { SetText(HKEY_LOCAL_MACHINE, kArmKey, L"Directory", L"C:\\Orvanis", REG_EXPAND_SZ); },
         L"",
         1,
         {{"PROBLEM", "arm-software-entry", "(REG_EXPAND_SZ, 22 bytes) is not plain text"}}},
        {"arm software entry with a zero inside, read up to it as the add-in reads it",
         [] {
             const wchar_t text[] = L"C:\\Orvanis\0C:\\Elsewhere";
             SetBytes(HKEY_LOCAL_MACHINE, kArmKey, L"Directory", REG_SZ,
                      std::string(reinterpret_cast<const char*>(text), sizeof text));
         },
         L"",
         0,
         {{"ok", "arm-software-entry", "(REG_SZ, 48 bytes) = \"C:\\Orvanis\"."},
          {"ok", "arm-software-folder", "C:\\Orvanis and its Armdata folder exist"}}},
        {"arm software folder missing",
         [] { SetText(HKEY_LOCAL_MACHINE, kArmKey, L"Directory", L"D:\\Gone"); },
         L"",
         1,
         {{"PROBLEM", "arm-software-folder", "D:\\Gone does not exist"}}},
        {"read-only part-change file",
         [] {
             WriteFile(kPartChangeFile, "PART:P100\r\n");
             SetFileAttributesW(kPartChangeFile, FILE_ATTRIBUTE_READONLY);
         },
         L"",
         1,
         {{"PROBLEM", "part-change-file", "is read-only"}}},
        {"part-change file waiting",
         [] { WriteFile(kPartChangeFile, "PART:P100\r\n"); },
         L"",
         0,
         {{"note", "part-change-file", "has not taken it yet"},
          {"ok", "part-change-file-content",
           "is plain text (11 bytes): the add-in would take the part name \"P100\"."}}},
        {"part-change file waiting without its line end",
         [] { WriteFile(kPartChangeFile, "PART:P100"); },
         L"",
         0,
         {{"note", "part-change-file-content", "finds no complete line in it"}}},
        {"part-change file in UTF-8 with a byte-order mark",
         [] { WriteFile(kPartChangeFile, "\xEF\xBB\xBFPART:P100\r\n"); },
         L"",
         1,
         {{"PROBLEM", "part-change-file-content",
           "is UTF-8 with a byte-order mark (14 bytes): the add-in reads it in the station's code "
           "page, so the add-in would take the part name \"RT:P100\" where the file names "
           "\"P100\"."}}},
        {"part-change file in UTF-16 with a byte-order mark",
         [] {
             WriteFile(kPartChangeFile, std::string("\xFF\xFEP\0A\0R\0T\0:\0P\0"
                                                    "1\0"
                                                    "0\0"
                                                    "0\0\r\0\n\0",
                                                    24));
         },
         L"",
         1,
         {{"PROBLEM", "part-change-file-content",
           "is UTF-16 with a byte-order mark (24 bytes): the add-in reads it in the station's "
           "code page, so the add-in would take the part name \"\\0R\\0T\\0:\\0P\\01\\00\\00\\0\" "
           "where the file names \"P100\"."}}},
        {"part-change file in UTF-16 without a byte-order mark",
         [] {
             WriteFile(kPartChangeFile, std::string("P\0A\0R\0T\0:\0P\0"
                                                    "1\0"
                                                    "0\0"
                                                    "0\0\r\0\n\0",
                                                    22));
         },
         L"",
         1,
         {{"PROBLEM", "part-change-file-content",
           "is UTF-16 without a byte-order mark (zero bytes) (22 bytes): the add-in reads it in "
           "the station's code page, so the add-in would take the part name "
           "\"\\0T\\0:\\0P\\01\\00\\00\\0\" where the file names \"P100\"."}}},
        {"Armdata's security denies writing and deleting",
         [] { SetArmdataSecurity(FILE_GENERIC_WRITE | DELETE | FILE_DELETE_CHILD); },
         L"",
         1,
         {{"PROBLEM", "armdata-rights", "cannot delete files in C:\\Orvanis\\Armdata"}}},
        {"Armdata's security denies reading",
         [] { SetArmdataSecurity(FILE_GENERIC_READ); },
         L"",
         1,
         {{"PROBLEM", "armdata-rights", "cannot read the folder C:\\Orvanis\\Armdata"}}},
        {"Armdata's security lets everyone do everything",
         [] { SetArmdataSecurity(0); },
         L"",
         0,
         {{"ok", "armdata-rights", "may create, read and delete files in C:\\Orvanis\\Armdata"}}},
        {"parts directory missing",
         [] { SetText(HKEY_CURRENT_USER, kSettingKey, L"PartDirectory", L"C:\\Nowhere"); },
         L"",
         1,
         {{"PROBLEM", "parts-directory", "C:\\Nowhere (its setting) does not exist"}}},
        {"parts directory setting stored as a number",
         [] {
             SetBytes(HKEY_CURRENT_USER, kSettingKey, L"PartDirectory", REG_DWORD,
                      std::string("\x07\0\0\0", 4));
         },
         L"",
         1,
         {{"PROBLEM", "parts-directory",
           "C:\\Ruza\\Parts\\ (its setting is stored as a number, not text: the add-in uses the "
           "default C:\\Ruza\\Parts\\) does not exist"}}},
        {"parts directory setting empty",
         [] { SetText(HKEY_CURRENT_USER, kSettingKey, L"PartDirectory", L""); },
         L"",
         1,
         {{"PROBLEM", "parts-directory", ": \"\" (its setting, which is empty) does not exist"}}},
        {"an older release at the installed path",
         [] { ASSERT_TRUE(CopyFileW(gOlderAddInSource.c_str(), kAddIn, FALSE)); },
         L"",
         1,
         {{"PROBLEM", "add-in-file",
           "Brevon\\DI4300BrevonAddIn.dll is version 1.0.0.0, not of this check's release"},
          {"ok", "add-in-signature", "is signed by"}}},
        {"another signer's add-in at the installed path",
         [] { ASSERT_TRUE(CopyFileW(gOtherSignerAddInSource.c_str(), kAddIn, FALSE)); },
         L"",
         1,
         {{"PROBLEM", "add-in-file",
           "is signed by \"Someone else\", not by the signer of this check's release"}}},
        {"this release registered from another folder",
         [] {
             CreateDirectoryW(kOtherFolder, nullptr);
             ASSERT_TRUE(CopyFileW(gAddInSource.c_str(), kOtherAddIn, FALSE));
             ASSERT_EQ(CallRegistration(kOtherAddIn, "DllRegisterServer"), S_OK);
         },
         L"",
         0,
         {{"note", "add-in-file",
           "The registered add-in file is C:\\Elsewhere\\DI4300BrevonAddIn.dll"},
          {"note", "add-in-file", "not the one installed with it ("},
          {"note", "add-in-file",
           "\\Brevon\\DI4300BrevonAddIn.dll): the package does not manage that file"}}},
        {"scripting runtime unregistered",
         [] { ASSERT_EQ(CallScriptingRuntime("DllUnregisterServer"), S_OK); },
         L"",
         0,
         {{"ok", "file-services", "uses its own file services"}}},
        {"a part whose document exists",
         [] {},
         L"--part P100",
         0,
         {{"ok", "part", "C:\\Parts\\P100\\P100.pwi exists; the add-in would open it"}}},
        {"a part whose document is missing",
         [] {},
         L"--part P300",
         1,
         {{"PROBLEM", "part", "no document at C:\\Parts\\P300\\P300.pwi"}}},
        {"a part that would leave the parts directory",
         [] {},
         L"--part ..\\P100",
         1,
         {{"PROBLEM", "part", "leads outside the parts directory"}}},
    };
    return cases;
}

void ExpectReports(const std::vector<StationCase>& cases) {
    for (const StationCase& c : cases) {
        SCOPED_TRACE(c.state);
        ClearStation();
        MakeStationInOrder();
        c.spoil();
        const CheckRun text = RunCheck(c.arguments);
        const CheckRun json = RunCheck(std::wstring(c.arguments) + L" --json");
        EXPECT_EQ(text.exitStatus, c.exitStatus) << text.output;
        EXPECT_EQ(json.exitStatus, c.exitStatus) << json.output;
        for (const Line& line : c.lines) ExpectLine(text.output, json.output, line);
    }
}

TEST_F(StationCheck, ReportsEachStateInLinesAndJsonWithItsExitStatus) {
    ExpectReports(Cases());
}

// What differs on 64-bit Windows: the registry's view the arm software's entry is in, and a
// host whose parts are registered for 64-bit programs only, which cannot load this add-in.
std::vector<StationCase> CasesOf64BitWindows() {
    return {
        {"the arm software's entry in the 32-bit view",
         [] {},
         L"",
         0,
         {{"ok", "arm-software-entry", "= \"C:\\Orvanis\". Found in the registry's 32-bit view."}}},
        {"the arm software's entry in the 64-bit view only",
         [] {
             RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Tarvik");
             SetText(HKEY_LOCAL_MACHINE, kArmKey, L"Directory", L"C:\\Orvanis", REG_SZ,
                     KEY_WOW64_64KEY);
         },
         L"",
         0,
         {{"ok", "arm-software-entry",
           "= \"C:\\Orvanis\". Found in the registry's 64-bit view: the 32-bit view, where the "
           "add-in looks first, has no such key."},
          {"ok", "arm-software-folder", "C:\\Orvanis and its Armdata folder exist"}}},
        {"the arm software's entry in neither view",
         [] { RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Tarvik"); },
         L"",
         1,
         {{"PROBLEM", "arm-software-entry",
           "does not exist in either registry view (32-bit or 64-bit)."}}},
        {"the host's add-in manager for 64-bit programs only",
         [] {
             SetText(HKEY_CLASSES_ROOT,
                     L"TypeLib\\{010A4F90-B6F6-11D4-97C9-0010B50AA7D5}\\1.0\\0\\win64", nullptr,
                     L"C:\\Program Files\\PowerINSPECT\\PSAddInManager.dll", REG_SZ,
                     KEY_WOW64_64KEY);
         },
         L"",
         1,
         {{"PROBLEM", "host-add-in-manager",
           "(PSAddInManager) is registered for 64-bit programs only: this add-in is 32-bit: a "
           "64-bit host cannot load it."}}},
        {"the host's file watcher for 64-bit programs only",
         [] {
             SetText(HKEY_CLASSES_ROOT,
                     L"CLSID\\{2E367A73-5F92-11D3-A03F-0060B057490A}\\InprocServer32", nullptr,
                     L"C:\\Program Files\\PowerINSPECT\\PWIToolBox.dll", REG_SZ, KEY_WOW64_64KEY);
         },
         L"",
         1,
         {{"PROBLEM", "host-file-watcher",
           "is registered for 64-bit programs only (C:\\Program "
           "Files\\PowerINSPECT\\PWIToolBox.dll): "
           "this add-in is 32-bit: a 64-bit host cannot load it."}}},
    };
}

TEST_F(StationCheck, ReportsTheViewsAndA64BitHostOn64BitWindows) {
    if (!brevon::win32::RunsInThe32BitLayer()) GTEST_SKIP() << "32-bit Windows has one view";
    ExpectReports(CasesOf64BitWindows());
}

TEST_F(StationCheck, NamesThePlatformInItsFirstLineAndInJson) {
    const std::string platform = brevon::win32::RunsInThe32BitLayer()
                                     ? "64-bit Windows with the add-in in its 32-bit layer"
                                     : "32-bit Windows";
    const CheckRun text = RunCheck(L"");
    const CheckRun json = RunCheck(L"--json");
    const std::string first = text.output.substr(0, text.output.find("\r\n"));
    EXPECT_NE(first.find(" (" + platform + "), as "), std::string::npos) << first;
    EXPECT_NE(json.output.find(",\"platform\":\"" + platform + "\","), std::string::npos)
        << json.output;
}

// Held open with every sharing, as a writer would: the check must see it and not disturb it.
TEST_F(StationCheck, SeesAPartChangeFileHeldOpenWithoutDisturbingItsWriter) {
    const HANDLE writer = CreateFileW(kPartChangeFile, GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(writer, "PART:", 5, &written, nullptr));
    const CheckRun text = RunCheck(L"");
    const CheckRun json = RunCheck(L"--json");
    EXPECT_EQ(text.exitStatus, 1u) << text.output;
    ExpectLine(text.output, json.output,
               {"PROBLEM", "part-change-file", "is held open by another program"});
    EXPECT_TRUE(::WriteFile(writer, "P100\r\n", 6, &written, nullptr));
    CloseHandle(writer);
    const HANDLE reader = CreateFileW(kPartChangeFile, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    char content[32] = {};
    DWORD read = 0;
    ReadFile(reader, content, sizeof content, &read, nullptr);
    CloseHandle(reader);
    EXPECT_EQ(std::string(content, read), "PART:P100\r\n");
}

// Every line ends in one CR LF, as a text file on the station does, whatever takes the output.
TEST_F(StationCheck, EndsEachLineWithOneCrLfInAPipeAndInAFile) {
    struct Output {
        const char* what;
        CheckRun run;
    };
    const Output outputs[] = {
        {"text, piped", RunCheck(L"")},
        {"text, into a file", RunCheckIntoFile(L"")},
        {"JSON, into a file", RunCheckIntoFile(L"--json")},
        {"usage, into a file", RunCheckIntoFile(L"--frobnicate")},
    };
    for (const Output& output : outputs) {
        SCOPED_TRACE(output.what);
        const std::string& text = output.run.output;
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text.find("\r\r"), std::string::npos) << text;
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        for (std::size_t at = text.find('\n'); at != std::string::npos;
             at = text.find('\n', at + 1))
            EXPECT_TRUE(at > 0 && text[at - 1] == '\r') << "a bare LF at " << at << " in\n" << text;
    }
}

// A parts directory on a server that answers late, or never: the check asks it on a thread of
// its own, tells, and ends all the same.
TEST_F(StationCheck, TellsHowLongThePartsDirectoryTakesToAnswer) {
    const struct {
        const char* server;
        const char* milliseconds;  // for each question about the path; empty: never
        DWORD exitStatus;
        Line line;
    } cases[] = {
        {"slow",
         "1100",
         0,
         {"note", "parts-directory-answer", "The parts directory C:\\Asleep\\Parts took "}},
        {"not answering",
         "",
         1,
         {"PROBLEM", "parts-directory-answer",
          "The parts directory C:\\Asleep\\Parts did not answer within 5.0 s"}},
    };
    CreateDirectoryW(L"C:\\Asleep", nullptr);
    CreateDirectoryW(L"C:\\Asleep\\Parts", nullptr);
    SetText(HKEY_CURRENT_USER, kSettingKey, L"PartDirectory", L"C:\\Asleep\\Parts");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        // Nothing in this process looks at the folder while the server is slow.
        WriteFile(gSlowPathsSettings, std::string("/Asleep/Parts\n") + c.milliseconds + "\n");
        const CheckRun text = RunCheck(L"");
        const CheckRun json = RunCheck(L"--json");
        DeleteFileW(gSlowPathsSettings.c_str());
        EXPECT_EQ(text.exitStatus, c.exitStatus) << text.output;
        EXPECT_EQ(json.exitStatus, c.exitStatus) << json.output;
        ExpectLine(text.output, json.output, c.line);
    }
    RemoveDirectoryW(L"C:\\Asleep\\Parts");
    RemoveDirectoryW(L"C:\\Asleep");
}

TEST_F(StationCheck, RefusesArgumentsItDoesNotKnow) {
    const CheckRun run = RunCheck(L"--frobnicate");
    EXPECT_EQ(run.exitStatus, 2u);
    EXPECT_NE(run.output.find("Usage: BrevonCheck"), std::string::npos) << run.output;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the cases needs no module.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    if (argc != 7) {
        std::fprintf(stderr,
                     "usage: brevon_check_tests <signed DI4300BrevonAddIn.dll> <BrevonCheck.exe> "
                     "<unsigned DI4300BrevonAddIn.dll> <older signed DI4300BrevonAddIn.dll> "
                     "<DI4300BrevonAddIn.dll of another signer> <slow-paths.conf>\n");
        return 2;
    }
    gAddInSource = WindowsPath(argv[1]);
    gCheckSource = WindowsPath(argv[2]);
    gUnsignedAddInSource = WindowsPath(argv[3]);
    gOlderAddInSource = WindowsPath(argv[4]);
    gOtherSignerAddInSource = WindowsPath(argv[5]);
    gSlowPathsSettings = WindowsPath(argv[6]);
    return brevon::testing::OnceEveryThreadHasStarted(RUN_ALL_TESTS());
}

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

// Filled by wmain from the program's arguments before any case runs. The modules named here are
// only copied from: a case spoils the installed copy and leaves these files as they are, so that
// the next case can start from them again.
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
// Initialised at start-up from top to bottom, as the strings of one source file are: the two paths
// below are joined to this one, and the pointers after them point into all three. Moving one above
// what it is built from would read a string not yet constructed.
const std::wstring kInstallFolderPath = InstallFolder();
const std::wstring kAddInPath = kInstallFolderPath + L"\\DI4300BrevonAddIn.dll";
const std::wstring kCheckPath = kInstallFolderPath + L"\\BrevonCheck.exe";
// Points into the constant string above, which keeps its buffer until the program ends, so the
// pointer may be handed to the platform at any time while cases run.
const wchar_t* const kInstallFolder = kInstallFolderPath.c_str();
const wchar_t* const kAddIn = kAddInPath.c_str();
const wchar_t* const kCheck = kCheckPath.c_str();
constexpr wchar_t kArmKey[] = L"Software\\Tarvik\\Orvanis\\2.2\\General";
constexpr wchar_t kSettingKey[] =
    L"Software\\VB and VBA Program Settings\\DI4300BrevonAddIn\\General";
constexpr wchar_t kPartChangeFile[] = L"C:\\Orvanis\\Armdata\\Brevon.txt";
constexpr wchar_t kPackageRecordKey[] = L"Software\\Brevon";
constexpr wchar_t kOtherFolder[] = L"C:\\Elsewhere";
constexpr wchar_t kOtherAddIn[] = L"C:\\Elsewhere\\DI4300BrevonAddIn.dll";
// Where a package may have put the add-in while the check is run from another folder.
constexpr wchar_t kMovedFolder[] = L"C:\\Programs";
constexpr wchar_t kMovedAddIn[] = L"C:\\Programs\\DI4300BrevonAddIn.dll";
// The server's address is from a block reserved for documentation, so no real machine is expected
// behind it: inside the prefix it counts as reached only while MakeShare has made its folder. The
// last folder of the path is not part of the share and has to be made separately.
constexpr wchar_t kUnreachedParts[] = L"\\\\192.0.2.1\\parts\\Inspection";

// Wine reaches \\server\share at dosdevices\unc\server\share of its prefix: a share there is
// a server that answers, one missing a server not reached.
std::wstring ShareFolder(const wchar_t* server) {
    wchar_t prefix[MAX_PATH] = {};
    GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH);
    std::wstring folder = L"Z:" + std::wstring(prefix) + L"/dosdevices/unc/" + server;
    for (wchar_t& character : folder)
        if (character == L'/') character = L'\\';
    return folder;
}
void MakeShare(const wchar_t* server, const wchar_t* share) {
    // An empty server name gives the unc folder itself. It has to exist first, since
    // CreateDirectoryW makes one level at a time: unc, then the server, then the share.
    const std::wstring unc = ShareFolder(L"");
    CreateDirectoryW(unc.c_str(), nullptr);
    CreateDirectoryW(ShareFolder(server).c_str(), nullptr);
    // A share that is already there counts as made. The two calls before go unchecked because a
    // folder missing above the share makes this one fail.
    ASSERT_TRUE(CreateDirectoryW((ShareFolder(server) + L"\\" + share).c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
}
void RemoveShare(const wchar_t* server, const wchar_t* share) {
    // From the inside out, since RemoveDirectoryW takes only empty folders. Where the share was
    // not made, both calls fail and change nothing, so ClearStation can call this after every
    // case.
    RemoveDirectoryW((ShareFolder(server) + L"\\" + share).c_str());
    RemoveDirectoryW(ShareFolder(server).c_str());
}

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
    // Makes the key with any parents it lacks, or opens the one that is there. A null `name` in
    // the call below sets the key's default value, which the cases for 64-bit hosts use.
    ASSERT_EQ(
        RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    // The size counts the terminating zero, as the registry expects of text. The arm software's
    // folder has 10 characters, so (10 + 1) * 2 = 22 bytes are stored, the number that the
    // expected report lines quote. An existing value is replaced together with its type.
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
    // Unlike SetText, adds no terminating zero: `bytes` has to bring its own where the case wants
    // one. That lets a case store text with a zero in the middle, or a number.
    RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                   static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
}

// Replaces the whole file. Inside this namespace the name hides the platform's function of the
// same name, which is why calls of that one are written with a leading `::`.
void WriteFile(const std::wstring& path, const std::string& content) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    // Closed before the check is started: a handle still open for writing would make the check
    // report the part-change file as held open by another program, not the state the case is
    // about.
    CloseHandle(file);
}

// Calls one of a module's registration exports, and lets the module go again.
HRESULT CallRegistration(const wchar_t* module, const char* exportName) {
    const HMODULE loaded = LoadLibraryW(module);
    // A module that does not load gives its load error as an HRESULT, and one without the export
    // gives E_FAIL below. ClearStation ignores both, so it can also run after a case that deleted
    // the add-in.
    if (!loaded) return HRESULT_FROM_WIN32(GetLastError());
    using Registration = HRESULT(STDAPICALLTYPE*)();
    const auto call =
        reinterpret_cast<Registration>(reinterpret_cast<void*>(GetProcAddress(loaded, exportName)));
    const HRESULT status = call ? call() : E_FAIL;
    // While the module is loaded its file cannot be deleted or overwritten, and the cases do both
    // to the installed copy right after calling this.
    FreeLibrary(loaded);
    return status;
}

HRESULT CallRegistration(const char* exportName) {
    return CallRegistration(kAddIn, exportName);
}

// The loader finds this system library by its bare name. Its registration is state that the cases
// of one prefix share, so the case that removes it depends on ClearStation to register it again.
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
    // The whole file is read into memory, changed there and written back at the same size, so
    // nothing in it moves and the loader still finds every section.
    std::string bytes(size, '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), size, &read, nullptr);
    // Ten characters of UTF-16 at two bytes each make 20 bytes. The length is given because the
    // zero after the first letter would otherwise end the string there.
    const std::string description("B\0r\0e\0v\0o\0n\0 \0A\0d\0d\0", 20);
    const std::size_t at = bytes.find(description);
    ASSERT_NE(at, std::string::npos);
    // Only the low byte of the first letter changes. One byte in the part of the file that the
    // signature's hash covers is enough to make the hash differ.
    bytes[at] = 'b';
    // Reading left the file pointer at the end: without going back, the write would append a
    // second copy and leave the first one unchanged.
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
        // With TRUSTEE_IS_SID this field holds a pointer to the identifier, not a name. The
        // entries do not own it, so the identifier may be freed only after SetEntriesInAclW has
        // built the list from them.
        entry.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
    }
    // Denied first, as Windows orders them; Wine keeps the order given.
    entries[0].grfAccessPermissions = denied;
    entries[0].grfAccessMode = DENY_ACCESS;
    entries[1].grfAccessPermissions = FILE_ALL_ACCESS;
    entries[1].grfAccessMode = GRANT_ACCESS;
    PACL list = nullptr;
    // With `denied` zero the denying entry is left out: the count is 1 and the array starts at the
    // second entry, so the list holds nothing but the grant.
    ASSERT_EQ(SetEntriesInAclW(denied ? 2 : 1, denied ? entries : entries + 1, nullptr, &list),
              ERROR_SUCCESS);
    // A string of its own, because the platform function takes a pointer to non-const characters
    // and a literal would not convert to it.
    std::wstring folder = L"C:\\Orvanis\\Armdata";
    // The PROTECTED flag keeps entries of the parent folder from being inherited, so that the list
    // in force is the one built above and nothing else grants or denies.
    const DWORD status =
        SetNamedSecurityInfoW(folder.data(), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, list, nullptr);
    // Both are released before the status is asserted, since a failing ASSERT leaves the function
    // at once and would skip whatever stood after it.
    LocalFree(list);
    FreeSid(everyone);
    ASSERT_EQ(status, static_cast<DWORD>(ERROR_SUCCESS));
}

struct CheckRun {
    // Stays 99 when the check could not be started, or had to be ended at its time limit. No case
    // expects that number (they expect 0, 1 or 2), so a check that did not run cannot pass for one
    // that reported.
    DWORD exitStatus = 99;
    std::string output;
};

// The check with its output going to `output` (a pipe's write end or a file); the exit status.
DWORD StartCheck(const std::wstring& arguments, HANDLE output,
                 const std::function<void(HANDLE process)>& drain) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    // Both streams go to the same handle, so messages on standard error appear in the captured
    // output as well. RunCheckSeparatingErrors is there for the cases that must tell them apart.
    startup.hStdOutput = output;
    startup.hStdError = output;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    // The path is quoted because the programs' folder has a space in its name. The line is kept in
    // a string of its own since CreateProcessW may write into the buffer it is given.
    std::wstring commandLine = L"\"" + std::wstring(kCheck) + L"\" " + arguments;
    DWORD exitStatus = 99;
    // TRUE lets the child inherit this process's inheritable handles. Without it the handles in
    // `startup` would mean nothing in the child and its output would be lost.
    const BOOL started = CreateProcessW(kCheck, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    // Takes over `output` from the caller, whether or not the process started. The child has its
    // own copy by now. While this one stayed open a pipe would not report its end, and
    // ReadCheckOutput would run into its time limit although the check had long finished.
    CloseHandle(output);
    if (started) {
        // Drained before the wait: a pipe holds only so much, and a check blocked on writing to a
        // full one would not end. Both steps have a limit of their own.
        drain(process.hProcess);
        exitStatus = brevon::testing::WaitForCheck(process.hProcess);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    return exitStatus;
}

CheckRun RunCheck(const std::wstring& arguments) {
    // The last member makes the handles created with these attributes inheritable, which
    // StartCheck needs for the child to get the write end.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    CheckRun run;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
    // Both ends were created inheritable, but the child is to have the write end only. This one
    // stays with the test, which reads from it.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    // StartCheck closes `writeEnd`, so only the read end is left to close below. The function
    // passed in runs inside that call, while both `run` and `readEnd` are still alive, so
    // capturing them by reference holds.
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
    // Nothing has to be drained: a file takes whatever is printed, and StartCheck goes on to wait
    // for the process. It also closes the writing handle, without which the open below would be
    // refused, as it shares the file for reading only.
    run.exitStatus = StartCheck(arguments, file, [](HANDLE) {});
    const HANDLE reader = CreateFileW(kReport, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    char buffer[4096];
    DWORD read = 0;
    // At the end of a file ReadFile succeeds with zero bytes read, so the count ends the loop, not
    // the return value.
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

// Brings a piece of the text report into the form it has inside a JSON string: C:\Parts becomes
// C:\\Parts. Only backslashes and quotes are handled, so an expected piece must not hold control
// characters.
std::string JsonEscaped(const std::string& text) {
    std::string out;
    for (char character : text) {
        if (character == '\\' || character == '"') out += '\\';
        out += character;
    }
    return out;
}

// The report's lines as they were before it broke them to fit its width: a line that starts
// with spaces, other than a "What to do" line, continues the one above.
std::string Unwrapped(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        // A last line without its CR LF is taken up to the end of the text. `start` then goes past
        // the end and the loop stops, and the result ends in CR LF all the same.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::size_t words = line.find_first_not_of(' ');
        // A blank line gives npos and stays a line of its own. A line that starts with a word
        // gives 0 and begins a new one. The very first line has nothing above it to continue,
        // which the size test catches.
        if (words > 0 && words != std::string::npos &&
            line.rfind("         What to do: ", 0) != 0 && out.size() >= 2) {
            // Takes the CR LF off the line above and joins the two with a single space, whatever
            // the indent was: "took\r\n" followed by "         1.1 s" becomes "took 1.1 s". The
            // expected pieces can thus be written without knowing where the report breaks its
            // lines.
            out.resize(out.size() - 2);
            out += ' ' + line.substr(words);
        } else {
            out += line;
        }
        out += "\r\n";
        start = end + 2;
    }
    return out;
}

// Looks for one expected line in both forms of the report. The text must have a single line that
// starts with the mark and holds the piece, and the JSON must have an object with the same name,
// the flags that belong to the mark, and the same piece in its detail.
void ExpectLine(const std::string& wrapped, const std::string& json, const Line& line) {
    SCOPED_TRACE(line.name);
    const std::string text = Unwrapped(wrapped);
    const std::string mark = line.mark;
    bool found = false;
    std::size_t start = 0;
    while (start < text.size() && !found) {
        const std::size_t end = text.find('\n', start);
        const std::string one = text.substr(start, end == std::string::npos ? end : end - start);
        // The mark counts only at the very start of the line and followed by a space. Going line
        // by line makes sure that the mark and the piece belong together and do not come from two
        // different lines.
        found = one.rfind(mark + " ", 0) == 0 && one.find(line.says) != std::string::npos;
        // Lines are split at the LF, so each keeps its CR at the end. That does not disturb either
        // search, since one looks at the start and the other anywhere within.
        start = end == std::string::npos ? text.size() : end + 1;
    }
    EXPECT_TRUE(found) << "no line \"" << mark << " ... " << line.says << "\" in\n" << text;
    // The mark becomes two flags: "ok" is ok true and note false, "note" is true for both,
    // "PROBLEM" is false for both. The text searched for also fixes the order of the members:
    // name, ok, note, detail.
    const std::string object = std::string("{\"name\":\"") + line.name +
                               "\",\"ok\":" + (mark == "PROBLEM" ? "false" : "true") +
                               ",\"note\":" + (mark == "note" ? "true" : "false") +
                               ",\"detail\":\"";
    // The first object with this name and these flags is the one compared. Where a case lists
    // several lines of one name and mark, they have to be pieces of the same detail.
    const std::size_t at = json.find(object);
    ASSERT_NE(at, std::string::npos) << object << " not in\n" << json;
    // This sequence cannot turn up inside the detail itself, where each quote would have a
    // backslash before it, so the first match is the detail's end.
    const std::size_t detailEnd = json.find("\",\"advice\":", at);
    EXPECT_NE(json.substr(at, detailEnd - at).find(JsonEscaped(line.says)), std::string::npos)
        << json.substr(at, detailEnd - at);
    if (mark == "PROBLEM") {
        // The 13 characters are the quote that closes the detail and an advice with nothing in it.
        // An object that reads so reports a problem without telling the user what to do about it.
        EXPECT_NE(json.compare(detailEnd, 13, "\",\"advice\":\"\""), 0)
            << "a problem without advice";
    }
}

// These two identifiers are written out again in the paths of CasesOf64BitWindows. They have to
// agree: ClearStation deletes by these constants, and a key left behind would make later cases
// find a host registered where they expect none.
constexpr wchar_t kHostLibraryKey[] = L"{010A4F90-B6F6-11D4-97C9-0010B50AA7D5}";
constexpr wchar_t kWatcherClassKey[] = L"{2E367A73-5F92-11D3-A03F-0060B057490A}";

// RegDeleteTreeW has no parameter for the registry view, so the parent is opened in the wanted
// view and the tree is deleted through that handle. A parent or a key that is not there is no
// failure here.
void DeleteTree(HKEY root, const wchar_t* parent, const wchar_t* name, REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, parent, 0, KEY_ALL_ACCESS | view, &key) != ERROR_SUCCESS) return;
    RegDeleteTreeW(key, name);
    RegCloseKey(key);
}

// A station in order: the add-in installed beside the check and registered, with the
// package's record of where it put it, the arm software's entry and folders, a parts
// directory with one part.
void MakeStationInOrder() {
    // The results for folders are not checked, since most of them may still stand from the case
    // before: ClearStation leaves the install folder and the parts in place. A folder that is
    // really missing shows when a file is copied or written into it.
    CreateDirectoryW(kInstallFolder, nullptr);
    ASSERT_TRUE(CopyFileW(gAddInSource.c_str(), kAddIn, FALSE));
    ASSERT_TRUE(CopyFileW(gCheckSource.c_str(), kCheck, FALSE));
    // Comes after the copy, because the export is called in the installed file itself.
    ASSERT_EQ(CallRegistration("DllRegisterServer"), S_OK);
    SetText(HKEY_LOCAL_MACHINE, kPackageRecordKey, L"AddIn", kAddIn);
    SetText(HKEY_LOCAL_MACHINE, kArmKey, L"Directory", L"C:\\Orvanis");
    CreateDirectoryW(L"C:\\Orvanis", nullptr);
    CreateDirectoryW(L"C:\\Orvanis\\Armdata", nullptr);
    CreateDirectoryW(L"C:\\Parts", nullptr);
    CreateDirectoryW(L"C:\\Parts\\P100", nullptr);
    WriteFile(L"C:\\Parts\\P100\\P100.pwi", "inspection");
    // Written afresh for every case, since ClearStation leaves this setting alone while cases
    // change it, delete it or store it as a number. Setting it replaces both the text and the
    // type.
    SetText(HKEY_CURRENT_USER, kSettingKey, L"PartDirectory", L"C:\\Parts");
}

void ClearStation() {
    // Has to come first, while the add-in's file is still there: the export that removes the
    // registration is part of that file.
    CallRegistration("DllUnregisterServer");
    DeleteFileW(kAddIn);
    DeleteFileW(kOtherAddIn);
    DeleteFileW(kMovedAddIn);
    RemoveShare(L"192.0.2.1", L"parts");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kPackageRecordKey);
    RegDeleteTreeW(HKEY_CURRENT_USER, kPackageRecordKey);
    // A read-only file cannot be deleted, so the attribute goes before the file does. With no file
    // there, both calls fail without effect.
    SetFileAttributesW(kPartChangeFile, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(kPartChangeFile);
    RemoveDirectoryW(kPartChangeFile);
    // With any security of its own.
    RemoveDirectoryW(L"C:\\Orvanis\\Armdata");
    // Zero means the test's own view, the 32-bit one. On 32-bit Windows the flag for the other
    // view has no effect, so the second pass looks in the same place and finds nothing left.
    for (const REGSAM view : {REGSAM{0}, REGSAM{KEY_WOW64_64KEY}}) {
        DeleteTree(HKEY_LOCAL_MACHINE, L"Software", L"Tarvik", view);
        DeleteTree(HKEY_CLASSES_ROOT, L"TypeLib", kHostLibraryKey, view);
        DeleteTree(HKEY_CLASSES_ROOT, L"CLSID", kWatcherClassKey, view);
    }
    // Runs after every case, not only after the one that removed this registration, so no case has
    // to know whether an earlier one did.
    CallScriptingRuntime("DllRegisterServer");
}

// Every case starts in order and spoils one thing.
class StationCheck : public ::testing::Test {
  protected:
    // When an ASSERT fails in here, gtest does not run the case's body but still calls TearDown,
    // which copes with a station that was only partly made.
    void SetUp() override { MakeStationInOrder(); }
    void TearDown() override { ClearStation(); }
};

// One row of a table that ExpectReports works through: the damage done to a station in order, the
// check's arguments, and what both forms of the report must then say. `state` names the row in
// failure messages.
struct StationCase {
    const char* state;
    // Returns nothing, as gtest's fatal assertions require of the function they stand in.
    std::function<void()> spoil;
    const wchar_t* arguments;
    DWORD exitStatus;
    std::vector<Line> lines;
    // Checks that must not say ok here: a line above them found what they depend on missing.
    std::vector<const char*> notOk{};
};

// No line of `name` says ok, in the JSON (which has every line the text has).
void ExpectNotOk(const std::string& json, const char* name) {
    // The note flag is part of the search because a note also has ok true. Such a line may stay:
    // only one with ok true and note false claims that the matter is in order.
    const std::string ok = std::string("{\"name\":\"") + name + "\",\"ok\":true,\"note\":false,";
    EXPECT_EQ(json.find(ok), std::string::npos) << name << " says ok in\n" << json;
}

// The two lines about the host are notes because no host is installed in the prefix. Notes do not
// raise the exit status, so the station in order still ends with 0. The remaining lines match what
// MakeStationInOrder puts in place, down to its single part folder.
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

// The rows do not depend on one another or on their order, since ExpectReports makes the station
// anew for each. A row with a PROBLEM line expects exit status 1, one with only "ok" and "note"
// lines expects 0. A row lists just the lines its damage bears on.
std::vector<StationCase> Cases() {
    std::vector<StationCase> cases = {
        {"in order", [] {}, L"", 0, {std::begin(kAllOk), std::end(kAllOk)}},
        {"add-in not registered",
         [] { ASSERT_EQ(CallRegistration("DllUnregisterServer"), S_OK); },
         L"",
         1,
         {{"PROBLEM", "add-in-registration", "The add-in is not registered on this station"},
          {"note", "part-change-file",
           "The add-in would watch C:\\Orvanis\\Armdata\\Brevon.txt, but it cannot be loaded "
           "(see above): nothing takes a part-change file there now."}},
         {"part-change-file"}},
        {"server file gone",
         [] { ASSERT_TRUE(DeleteFileW(kAddIn)); },
         L"",
         1,
         {{"PROBLEM", "add-in-file", "Brevon\\DI4300BrevonAddIn.dll is missing"},
          {"note", "part-change-file", "but it cannot be loaded (see above)"}},
         {"part-change-file"}},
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
             // `sizeof` counts everything: 10 characters, the zero inside, 12 characters and the
             // terminating zero make 24, at two bytes each 48 bytes. The report must give that
             // full size while showing only the text before the first zero.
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
         {{"PROBLEM", "arm-software-folder", "D:\\Gone does not exist"},
          {"note", "part-change-file",
           "The add-in would watch D:\\Gone\\Armdata\\Brevon.txt, but that folder is not there "
           "(see above): no part change reaches the add-in."}},
         {"part-change-file", "armdata-rights"}},
        {"Armdata folder missing",
         [] { ASSERT_TRUE(RemoveDirectoryW(L"C:\\Orvanis\\Armdata")); },
         L"",
         1,
         {{"PROBLEM", "arm-software-folder", "has no Armdata folder"},
          {"note", "part-change-file", "but that folder is not there (see above)"}},
         {"part-change-file", "armdata-rights"}},
        {"read-only part-change file",
         [] {
             WriteFile(kPartChangeFile, "PART:P100\r\n");
             // Set after the content is written, because a file that is read-only already could
             // not be opened for writing. ClearStation takes the attribute off again.
             SetFileAttributesW(kPartChangeFile, FILE_ATTRIBUTE_READONLY);
         },
         L"",
         1,
         {{"PROBLEM", "part-change-file", "is read-only"},
          {"note", "armdata-rights",
           "may create, read and delete files in C:\\Orvanis\\Armdata (from the folder's "
           "security, for the waiting part-change file), but the waiting part-change file is "
           "read-only (see above): the add-in cannot delete that one."}},
         {"armdata-rights"}},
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
             // The mark is 2 bytes and the 11 characters of the line take 22, together 24. The
             // literal is split before each digit, as a digit right after \0 would be read as part
             // of the escape. The expected part name is what follows the first five bytes, the
             // length of "PART:", which here are the mark, P, a zero and A.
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
             // The same line without the mark: 11 characters, 22 bytes. The first five bytes are
             // now P, zero, A, zero and R, so the expected part name starts at the zero before the
             // T.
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
             // The length is given because the literal has zeros inside, and a REG_DWORD is four
             // bytes. The row is about the type alone: the add-in falls back to its default folder
             // whatever the number is.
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
             // Registers the second copy over the entry that MakeStationInOrder made. The
             // installed file and the package's record stay as they were, so the report has a file
             // it knows and a registered one that is another, which is a note and not a problem.
             ASSERT_EQ(CallRegistration(kOtherAddIn, "DllRegisterServer"), S_OK);
         },
         L"",
         0,
         {{"note", "add-in-file",
           "The registered add-in file is C:\\Elsewhere\\DI4300BrevonAddIn.dll"},
          {"note", "add-in-file", "not the one installed with it ("},
          {"note", "add-in-file",
           "\\Brevon\\DI4300BrevonAddIn.dll): the package does not manage that file"}}},
        {"the add-in where the package put it, the check run from another folder",
         [] {
             // Unregistering calls an export of the installed file, so it has to happen before the
             // next line deletes that file.
             CallRegistration("DllUnregisterServer");
             ASSERT_TRUE(DeleteFileW(kAddIn));
             CreateDirectoryW(kMovedFolder, nullptr);
             ASSERT_TRUE(CopyFileW(gAddInSource.c_str(), kMovedAddIn, FALSE));
             ASSERT_EQ(CallRegistration(kMovedAddIn, "DllRegisterServer"), S_OK);
             // The record now names the moved copy. This is what lets the check, which runs from
             // the install folder without an add-in beside it, call that copy the installed one.
             SetText(HKEY_LOCAL_MACHINE, kPackageRecordKey, L"AddIn", kMovedAddIn);
         },
         L"",
         0,
         {{"ok", "add-in-file",
           "The add-in file C:\\Programs\\DI4300BrevonAddIn.dll is there, version "},
          {"ok", "add-in-file",
           ", the one installed with this check, where the package recorded it."}}},
        {"the per-user package's record",
         [] {
             // The machine's record goes first, so that the user's record is the only one left
             // from which the check can learn where the package put the add-in.
             RegDeleteTreeW(HKEY_LOCAL_MACHINE, kPackageRecordKey);
             SetText(HKEY_CURRENT_USER, kPackageRecordKey, L"AddIn", kAddIn);
         },
         L"",
         0,
         {{"ok", "add-in-file",
           "the one installed with this check, where the package recorded it."}}},
        {"no package's record: the add-in beside the check stands for the installed one",
         [] { RegDeleteTreeW(HKEY_LOCAL_MACHINE, kPackageRecordKey); },
         L"",
         0,
         {{"ok", "add-in-file", "the one installed with this check."}}},
        {"parts directory on a server not reached",
         [] { SetText(HKEY_CURRENT_USER, kSettingKey, L"PartDirectory", kUnreachedParts); },
         L"",
         1,
         {{"PROBLEM", "parts-directory", "Parts directory of user "},
          {"PROBLEM", "parts-directory",
           ": \\\\192.0.2.1\\parts\\Inspection (its setting) is on the network share "
           "\\\\192.0.2.1\\parts, and the server 192.0.2.1 was not reached ("}},
         {"parts-directory-answer"}},
        {"a part on a server not reached",
         [] { SetText(HKEY_CURRENT_USER, kSettingKey, L"PartDirectory", kUnreachedParts); },
         L"--part P100",
         1,
         {{"PROBLEM", "part",
           "Part \"P100\": whether its document \\\\192.0.2.1\\parts\\Inspection\\P100\\P100.pwi "
           "exists is not known: the server of the parts directory "
           "\\\\192.0.2.1\\parts\\Inspection was not reached (see above)."}}},
        {"parts directory missing on a server that answers",
         [] {
             // Only the share is made, not the folder that the setting names below it. The server
             // therefore counts as answering and the directory as missing, unlike the rows above,
             // where there is no share. ClearStation removes it.
             MakeShare(L"192.0.2.1", L"parts");
             SetText(HKEY_CURRENT_USER, kSettingKey, L"PartDirectory", kUnreachedParts);
         },
         L"",
         1,
         {{"PROBLEM", "parts-directory",
           ": \\\\192.0.2.1\\parts\\Inspection (its setting) does not exist."},
          {"ok", "parts-directory-answer", "answered in"}}},
        {"a profile that never used the add-in, among every user's",
         [] {
             // Deletes the add-in's settings as a whole and not just the one value, so that
             // nothing in the profile shows any use of it. MakeStationInOrder writes the setting
             // again for the next row.
             RegDeleteTreeW(HKEY_CURRENT_USER,
                            L"Software\\VB and VBA Program Settings\\DI4300BrevonAddIn");
         },
         L"--all-users",
         0,
         {{"note", "parts-directory",
           "C:\\Ruza\\Parts\\ (no setting stored: the default) does not exist: that user has not "
           "used the add-in yet."}}},
        {"the same profile checked as the user at the station",
         [] {
             // The same damage as in the row before, with other arguments: among every user's
             // profiles the missing default folder is a note and the status 0, for the user at the
             // station it is a problem and the status 1.
             RegDeleteTreeW(HKEY_CURRENT_USER,
                            L"Software\\VB and VBA Program Settings\\DI4300BrevonAddIn");
         },
         L"",
         1,
         {{"PROBLEM", "parts-directory",
           "C:\\Ruza\\Parts\\ (no setting stored: the default) does not exist."}}},
        {"a profile whose stored parts directory is missing, among every user's",
         [] { SetText(HKEY_CURRENT_USER, kSettingKey, L"PartDirectory", L"C:\\Nowhere"); },
         L"--all-users",
         1,
         {{"PROBLEM", "parts-directory", "C:\\Nowhere (its setting) does not exist."}}},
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

// Runs the check twice on the same damage, once for the text and once with --json, and holds both
// to the same exit status. Every expected line is then looked for in both outputs.
void ExpectReports(const std::vector<StationCase>& cases) {
    for (const StationCase& c : cases) {
        SCOPED_TRACE(c.state);
        // The fixture prepares the station once for the whole table, so the damage of the row
        // before is still there. Clearing removes what MakeStationInOrder would not overwrite,
        // such as a waiting part-change file.
        ClearStation();
        MakeStationInOrder();
        c.spoil();
        const CheckRun text = RunCheck(c.arguments);
        const CheckRun json = RunCheck(std::wstring(c.arguments) + L" --json");
        EXPECT_EQ(text.exitStatus, c.exitStatus) << text.output;
        EXPECT_EQ(json.exitStatus, c.exitStatus) << json.output;
        for (const Line& line : c.lines) ExpectLine(text.output, json.output, line);
        for (const char* name : c.notOk) ExpectNotOk(json.output, name);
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
             // Deletes in the test's own view, the 32-bit one, where MakeStationInOrder put the
             // entry. The next call then writes it to the 64-bit view alone.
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
        {"the 32-bit key without its value, the value in the 64-bit view",
         [] {
             RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Tarvik");
             HKEY key = nullptr;
             // Makes the key in the 32-bit view and gives it no value. Its mere presence decides
             // the case: the add-in takes the key it finds there and does not go on to the 64-bit
             // view, so the value stored there does not help.
             ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kArmKey, 0, nullptr, 0, KEY_SET_VALUE,
                                       nullptr, &key, nullptr),
                       ERROR_SUCCESS);
             RegCloseKey(key);
             SetText(HKEY_LOCAL_MACHINE, kArmKey, L"Directory", L"C:\\Orvanis", REG_SZ,
                     KEY_WOW64_64KEY);
         },
         L"",
         1,
         {{"PROBLEM", "arm-software-entry",
           "has no value \"Directory\". Found in the registry's 32-bit view. The registry's "
           "64-bit view holds it, \"Directory\" = \"C:\\Orvanis\" (REG_SZ): the add-in does not "
           "use it, since it takes the key of the 32-bit view."}}},
        {"each view with a folder of its own",
         [] {
             // The entry from MakeStationInOrder stays in the 32-bit view. The folder named here
             // need not exist, since the check only reports this value and looks at the folder of
             // the other view.
             SetText(HKEY_LOCAL_MACHINE, kArmKey, L"Directory", L"D:\\Orvanis64", REG_SZ,
                     KEY_WOW64_64KEY);
         },
         L"",
         0,
         {{"ok", "arm-software-entry",
           "= \"C:\\Orvanis\". Found in the registry's 32-bit view. The registry's 64-bit view "
           "holds another value, \"Directory\" = \"D:\\Orvanis64\" (REG_SZ): the add-in does not "
           "use it"}}},
        {"the arm software's entry in neither view",
         [] { RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Tarvik"); },
         L"",
         1,
         {{"PROBLEM", "arm-software-entry",
           "does not exist in either registry view (32-bit or 64-bit)."}}},
        {"the host's add-in manager for 64-bit programs only",
         [] {
             // The null name sets the default value, where a type library's registration keeps the
             // path of its file. Only a win64 entry is made, none for 32-bit programs. The file
             // itself does not exist in the prefix.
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
             // Written to the 64-bit view only, so a 32-bit program that asks for the class does
             // not find it. The default value of InprocServer32 is the path of the library to
             // load, which the expected line quotes.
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
    // The check's own functions of that name decide, not the way the test was built, since the
    // same 32-bit test program runs on either kind of Windows.
    if (!brevon::win32::RunsInThe32BitLayer()) GTEST_SKIP() << "32-bit Windows has one view";
    ExpectReports(CasesOf64BitWindows());
}

TEST_F(StationCheck, NamesThePlatformInItsFirstLineAndInJson) {
    const std::string platform = brevon::win32::RunsInThe32BitLayer()
                                     ? "64-bit Windows with the add-in in its 32-bit layer"
                                     : "32-bit Windows";
    const CheckRun text = RunCheck(L"");
    const CheckRun json = RunCheck(L"--json");
    // The first line may itself have been broken to fit the report's width, so it is cut out of
    // the joined text. Otherwise the platform's name could be split over two lines and not be
    // found.
    const std::string unwrapped = Unwrapped(text.output);
    const std::string first = unwrapped.substr(0, unwrapped.find("\r\n"));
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
    // Half a line, as a writer caught in the middle would leave it: the rest follows after the
    // check has run twice.
    ASSERT_TRUE(::WriteFile(writer, "PART:", 5, &written, nullptr));
    const CheckRun text = RunCheck(L"");
    const CheckRun json = RunCheck(L"--json");
    // The open handle is what makes this a problem. A waiting file that nobody holds open is only
    // a note and leaves the status at 0, as a row of Cases shows.
    EXPECT_EQ(text.exitStatus, 1u) << text.output;
    ExpectLine(text.output, json.output,
               {"PROBLEM", "part-change-file", "is held open by another program"});
    // Succeeds and continues after the fifth byte only if the check has left the writer's handle
    // and its position alone. The content read back below shows that nothing was lost or added.
    EXPECT_TRUE(::WriteFile(writer, "P100\r\n", 6, &written, nullptr));
    CloseHandle(writer);
    // Opened after the writer's handle is closed, because sharing for reading only would be
    // refused while another handle can still write.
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
    // The unknown option brings a message on standard error, which StartCheck sends into the same
    // file as the output. The line ends of that stream are therefore tested too.
    const Output outputs[] = {
        {"text, piped", RunCheck(L"")},
        {"text, into a file", RunCheckIntoFile(L"")},
        {"JSON, into a file", RunCheckIntoFile(L"--json")},
        {"usage, into a file", RunCheckIntoFile(L"--frobnicate")},
    };
    for (const Output& output : outputs) {
        SCOPED_TRACE(output.what);
        const std::string& text = output.run.output;
        // Ends the case here on an output too short for the checks below: `text.size() - 2` would
        // wrap around to a huge number.
        ASSERT_GE(text.size(), 2u);
        // Two CRs in a row appear when text that already has CR LF goes through a stream that
        // turns each LF into CR LF once more. The loop below looks for the opposite, an LF that
        // got no CR at all.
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
    // `slowPath` and `milliseconds` become the two lines of the settings file that HoldUp reads.
    // With 1100 it sleeps 1 s and 100 ms at each question. With no number it sleeps ten minutes,
    // far beyond the 5.0 s in the expected lines and the 60 s a test run may take, so the case
    // passes only if the check ends without the answer.
    const struct {
        const char* server;
        const wchar_t* directory;
        // HoldUp looks for this text anywhere in the path. The slash at the end of
        // "/Asleep/Deep/P1/" lets questions about Deep and P1 themselves through and holds up only
        // what lies inside P1, so the directory answers while its part folder does not.
        const char* slowPath;      // the Unix path's piece the slow server holds up
        const char* milliseconds;  // for each question about the path; empty: never
        const wchar_t* arguments;
        DWORD exitStatus;
        std::vector<Line> lines;
    } cases[] = {
        {"slow",
         L"C:\\Asleep\\Parts",
         "/Asleep/Parts",
         "1100",
         L"",
         0,
         {{"note", "parts-directory-answer", "The parts directory C:\\Asleep\\Parts took "}}},
        {"not answering",
         L"C:\\Asleep\\Parts",
         "/Asleep/Parts",
         "",
         L"",
         1,
         {{"PROBLEM", "parts-directory-answer",
           "The parts directory C:\\Asleep\\Parts did not answer within 5.0 s"}}},
        {"not answering, asked for a part",
         L"C:\\Asleep\\Parts",
         "/Asleep/Parts",
         "",
         L"--part P100",
         1,
         {{"PROBLEM", "parts-directory-answer", "did not answer within 5.0 s"},
          {"PROBLEM", "part",
           "Part \"P100\": whether its document C:\\Asleep\\Parts\\P100\\P100.pwi exists is "
           "not known: the parts directory C:\\Asleep\\Parts did not answer (see above)."}}},
        {"a part folder not answering",
         L"C:\\Asleep\\Deep",
         "/Asleep/Deep/P1/",
         "",
         L"",
         1,
         {{"PROBLEM", "parts-directory",
           "exists, but its part folders did not all answer within 5.0 s"}}},
        {"a network server not answering",
         kUnreachedParts,
         "/unc/192.0.2.1/",
         "",
         L"",
         1,
         {{"PROBLEM", "parts-directory-answer",
           "The parts directory \\\\192.0.2.1\\parts\\Inspection did not answer within 5.0 s: "
           "the server 192.0.2.1 was not reached: at every part change the host waits for it"}}},
    };
    // The folders are made while there is no settings file. This process runs with the slow file
    // server as well, and its own calls would be held up like those of the check.
    CreateDirectoryW(L"C:\\Asleep", nullptr);
    CreateDirectoryW(L"C:\\Asleep\\Parts", nullptr);
    CreateDirectoryW(L"C:\\Asleep\\Deep", nullptr);
    CreateDirectoryW(L"C:\\Asleep\\Deep\\P1", nullptr);
    MakeShare(L"192.0.2.1", L"parts");
    // With this folder in place the network directory would answer at once. Whatever delay the
    // last row sees comes from the slow server and not from something missing.
    CreateDirectoryW((ShareFolder(L"192.0.2.1") + L"\\parts\\Inspection").c_str(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        SetText(HKEY_CURRENT_USER, kSettingKey, L"PartDirectory", c.directory);
        // Nothing in this process looks at the folder while the server is slow.
        WriteFile(gSlowPathsSettings, std::string(c.slowPath) + "\n" + c.milliseconds + "\n");
        const CheckRun text = RunCheck(c.arguments);
        const CheckRun json = RunCheck(std::wstring(c.arguments) + L" --json");
        // Removed before the next row touches the registry or the disk and before anything is
        // cleaned up, so that only the two runs of the check are slowed.
        DeleteFileW(gSlowPathsSettings.c_str());
        EXPECT_EQ(text.exitStatus, c.exitStatus) << text.output;
        EXPECT_EQ(json.exitStatus, c.exitStatus) << json.output;
        for (const Line& line : c.lines) ExpectLine(text.output, json.output, line);
    }
    // Removed here because RemoveShare, which TearDown calls through ClearStation, can take away a
    // share only when it is empty. The folders after it go from the innermost outwards for the
    // same reason.
    RemoveDirectoryW((ShareFolder(L"192.0.2.1") + L"\\parts\\Inspection").c_str());
    RemoveDirectoryW(L"C:\\Asleep\\Deep\\P1");
    RemoveDirectoryW(L"C:\\Asleep\\Deep");
    RemoveDirectoryW(L"C:\\Asleep\\Parts");
    RemoveDirectoryW(L"C:\\Asleep");
}

// The check's standard output and its standard error apart, each into a file of its own.
struct SeparateRun {
    // Like CheckRun, keeps 99 when the process could not be started, a status that no case
    // expects.
    DWORD exitStatus = 99;
    std::string output;
    std::string errors;
};
SeparateRun RunCheckSeparatingErrors(const std::wstring& arguments) {
    // Files and not pipes: neither stream can fill up and block the check while the other is being
    // read, so both can be read one after the other once it has ended.
    const wchar_t* const names[] = {L"C:\\out.txt", L"C:\\err.txt"};
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE files[2] = {};
    for (int index = 0; index < 2; ++index)
        files[index] = CreateFileW(names[index], GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    SeparateRun run;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = files[0];
    startup.hStdError = files[1];
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + std::wstring(kCheck) + L"\" " + arguments;
    if (CreateProcessW(kCheck, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process)) {
        WaitForSingleObject(process.hProcess, 60000);
        GetExitCodeProcess(process.hProcess, &run.exitStatus);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    std::string* const texts[] = {&run.output, &run.errors};
    for (int index = 0; index < 2; ++index) {
        // This process's writing handle has to go before the file is opened again, since the
        // reader shares it for reading only.
        CloseHandle(files[index]);
        const HANDLE reader = CreateFileW(names[index], GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        char buffer[4096];
        DWORD read = 0;
        while (ReadFile(reader, buffer, sizeof buffer, &read, nullptr) && read > 0)
            texts[index]->append(buffer, read);
        CloseHandle(reader);
        DeleteFileW(names[index]);
    }
    return run;
}

// A mistyped option must not put anything into the file a fleet collects from the output.
TEST_F(StationCheck, NamesAnOptionItDoesNotKnowOnItsErrorsAndHelpsOnItsOutput) {
    // Status 2 stands for a command line the check does not accept, apart from the 1 of a station
    // with a problem. In those rows the output must stay empty even with --json, and only --help
    // writes to it.
    const struct {
        const wchar_t* arguments;
        DWORD exitStatus;
        const char* output;  // a piece of it; empty: nothing at all
        const char* errors;
    } cases[] = {
        {L"--all-user", 2, "", "unknown option \"--all-user\""},
        {L"--json --frobnicate", 2, "", "unknown option \"--frobnicate\""},
        {L"--part", 2, "", "--part needs a part name"},
        {L"--watch --all-users", 2, "", "do not go with --watch"},
        {L"--help", 0, "Usage: BrevonCheck", ""},
    };
    for (const auto& c : cases) {
        const SeparateRun run = RunCheckSeparatingErrors(c.arguments);
        SCOPED_TRACE(run.output + run.errors);
        EXPECT_EQ(run.exitStatus, c.exitStatus);
        // A piece with nothing in it asks for a silent stream. It needs a branch of its own,
        // because a search for it would succeed in any text.
        if (*c.output)
            EXPECT_NE(run.output.find(c.output), std::string::npos);
        else
            EXPECT_EQ(run.output, "");
        if (*c.errors)
            EXPECT_NE(run.errors.find(c.errors), std::string::npos);
        else
            EXPECT_EQ(run.errors, "");
    }
}

// For a fleet: when the report was made, and whose each per-user line is.
TEST_F(StationCheck, JsonCarriesTheTimeOfTheRunAndTheUserOfEachProfileLine) {
    for (const wchar_t* arguments : {L"--json", L"--json --all-users"}) {
        const CheckRun run = RunCheck(arguments);
        SCOPED_TRACE(run.output);
        const std::size_t time = run.output.find(",\"time\":\"");
        ASSERT_NE(time, std::string::npos);
        // The text searched for is 9 characters long, so the time starts 9 after its position. A
        // time such as 0000-00-00T00:00:00Z has 10 characters of date, the T, 8 of time and the Z,
        // together 20. A shorter remainder of the output shows in the size check.
        const std::string stamp = run.output.substr(time + 9, 20);
        EXPECT_EQ(stamp.size(), 20u);
        for (std::size_t at = 0; at < stamp.size(); ++at) {
            // The pattern is compared place by place: a 0 in it stands for any digit, and every
            // other character must be there as it is. At place 4, for example, only a hyphen
            // passes, at place 19 only the Z.
            const char expected = std::string("0000-00-00T00:00:00Z")[at];
            if (expected == '0')
                EXPECT_TRUE(stamp[at] >= '0' && stamp[at] <= '9') << stamp;
            else
                EXPECT_EQ(stamp[at], expected) << stamp;
        }
        for (const char* name : {"parts-directory", "parts-directory-answer"}) {
            const std::size_t line = run.output.find(std::string("{\"name\":\"") + name + "\"");
            ASSERT_NE(line, std::string::npos) << name;
            // The object is cut at the first closing brace, which holds as long as no text inside
            // it contains one. Cutting it keeps a user named in a later line from counting for
            // this one.
            const std::string object = run.output.substr(line, run.output.find('}', line) - line);
            EXPECT_NE(object.find(",\"userName\":\""), std::string::npos) << object;
            // Accounts of a machine or a domain have identifiers that start this way, unlike the
            // built-in ones such as Everyone.
            EXPECT_NE(object.find(",\"userSid\":\"S-1-5-21-"), std::string::npos) << object;
        }
        // The arm software's entry belongs to the station and not to a profile, so its line must
        // not name a user.
        const std::size_t entry = run.output.find("{\"name\":\"arm-software-entry\"");
        ASSERT_NE(entry, std::string::npos);
        EXPECT_EQ(run.output.substr(entry, run.output.find('}', entry) - entry).find("userName"),
                  std::string::npos);
    }
}

// Another user's setting that leads to a server or a device is shown, not asked about: asking
// as the check's account would sign in to that server, or let the device's server act as the
// check. The share answers (Wine maps \\evilhost\parts into the prefix) and holds a part, so
// that a line counting it would show that it was listed. The check's own user's setting on the
// same share is asked about as before.
TEST_F(StationCheck, LeavesAnotherUsersServerOrDevicePathAlone) {
    // A loaded profile appears as a key right under HKEY_USERS, named by the user's identifier.
    // Writing the setting below this made-up one gives the check a second user for --all-users
    // without any account being created.
    constexpr wchar_t kOtherProfile[] = L"S-1-5-21-1-2-3-1001";
    MakeShare(L"evilhost", L"parts");
    const std::wstring share = ShareFolder(L"evilhost") + L"\\parts";
    CreateDirectoryW((share + L"\\P100").c_str(), nullptr);
    WriteFile(share + L"\\P100\\P100.pwi", "inspection");
    const std::wstring setting = std::wstring(kOtherProfile) + L"\\" + kSettingKey;
    struct Case {
        const wchar_t* path;
        const char* says;
    };
    // Four ways in which a setting can lead away from the local drives: a share, a named pipe, a
    // device path that leads to the same share in a roundabout way, and a letter without a local
    // fixed drive behind it.
    const Case cases[] = {
        {L"\\\\evilhost\\parts",
         "\\\\evilhost\\parts (its setting) is on another computer: not looked at from this "
         "account: it would sign in to that server as user "},
        {L"\\\\.\\pipe\\brevon-parts",
         "\\\\.\\pipe\\brevon-parts (its setting) names a device or pipe"},
        {L"\\\\?\\GLOBALROOT\\Device\\Mup\\evilhost\\parts",
         "\\\\?\\GLOBALROOT\\Device\\Mup\\evilhost\\parts (its setting) names a device or pipe"},
        {L"Q:\\Parts", "Q:\\Parts (its setting) is on a drive that is no local fixed drive here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        SetText(HKEY_USERS, setting.c_str(), L"PartDirectory", c.path);
        const CheckRun text = RunCheck(L"--all-users");
        const CheckRun json = RunCheck(L"--all-users --json");
        ExpectLine(text.output, json.output, {"note", "parts-directory-not-asked", c.says});
        EXPECT_NE(Unwrapped(text.output).find("run BrevonCheck as that user to test it."),
                  std::string::npos);
        // Only the check's own user's directory, C:\Parts, was listed.
        std::size_t listed = 0;
        for (std::size_t at = json.output.find("holds 1 part folder"); at != std::string::npos;
             at = json.output.find("holds 1 part folder", at + 1))
            ++listed;
        EXPECT_EQ(listed, 1u) << json.output;
    }
    // Removed before the second half, which is about the check's own user: two profiles naming the
    // share would blur whose line is found. ClearStation does not touch HKEY_USERS, so the key
    // would otherwise outlast the case.
    RegDeleteTreeW(HKEY_USERS, kOtherProfile);

    SetText(HKEY_CURRENT_USER, kSettingKey, L"PartDirectory", L"\\\\evilhost\\parts");
    const CheckRun own = RunCheck(L"--all-users");
    const CheckRun ownJson = RunCheck(L"--all-users --json");
    ExpectLine(own.output, ownJson.output,
               {"ok", "parts-directory",
                "\\\\evilhost\\parts (its setting) exists and holds 1 part folder"});
    // ClearStation removes the share of the other server only, so this one is taken down here: the
    // document, its folder, then the share, since each folder must be empty before it can go.
    DeleteFileW((share + L"\\P100\\P100.pwi").c_str());
    RemoveDirectoryW((share + L"\\P100").c_str());
    RemoveShare(L"evilhost", L"parts");
}

// Wine turns the list into Unix permissions: everyone may write the add-in's folder. Elevated,
// the check does not load such a file at all; the decision on Windows' own lists is tested
// natively (ChangeRights).
TEST_F(StationCheck, TellsAnAddInFileOrdinaryUsersCanReplace) {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    ASSERT_TRUE(
        AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    EXPLICIT_ACCESSW entry{};
    entry.grfAccessPermissions = FILE_ALL_ACCESS;
    entry.grfAccessMode = GRANT_ACCESS;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
    std::wstring folder = kInstallFolder;
    PACL original = nullptr;
    PSECURITY_DESCRIPTOR originalSecurity = nullptr;
    // `original` points into the descriptor returned with it and is no memory of its own. The
    // descriptor therefore has to live until the old list has been put back at the end, and it is
    // the only one of the two that is freed.
    ASSERT_EQ(GetNamedSecurityInfoW(folder.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, &original, nullptr, &originalSecurity),
              static_cast<DWORD>(ERROR_SUCCESS));
    PACL list = nullptr;
    // No old list is passed in, so the new one holds this single entry and takes the place of the
    // folder's own list instead of adding to it.
    ASSERT_EQ(SetEntriesInAclW(1, &entry, nullptr, &list), static_cast<DWORD>(ERROR_SUCCESS));
    const DWORD status = SetNamedSecurityInfoW(
        folder.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, list, nullptr);
    // Released before the assertion for the same reason as in SetArmdataSecurity: when it fails,
    // nothing after it runs.
    LocalFree(list);
    FreeSid(everyone);
    ASSERT_EQ(status, static_cast<DWORD>(ERROR_SUCCESS));

    const CheckRun text = RunCheck(L"");
    const CheckRun json = RunCheck(L"--json");
    EXPECT_EQ(text.exitStatus, 1u);
    // The right is granted on the folder and not on the file. The expected text names the folder
    // to show that the check looks there too, since whoever may change the folder can put another
    // file in place of the add-in.
    ExpectLine(text.output, json.output,
               {"PROBLEM", "add-in-file-rights", "can be changed by Everyone (its folder C:\\"});
    ExpectLine(text.output, json.output,
               {"PROBLEM", "add-in-file-rights",
                "any user of this station can replace the add-in that every user's host loads."});
    HANDLE token = nullptr;
    TOKEN_ELEVATION elevation{};
    DWORD size = sizeof elevation;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    GetTokenInformation(token, TokenElevation, &elevation, size, &size);
    CloseHandle(token);
    // The check runs with the same token as this process, which started it, so the test's own
    // elevation tells which of the two lines to expect: an elevated check leaves such a file
    // unloaded, an ordinary one loads it.
    if (elevation.TokenIsElevated)
        ExpectLine(text.output, json.output,
                   {"note", "add-in-creation", "The add-in was not loaded by this check"});
    else
        ExpectLine(text.output, json.output, {"ok", "add-in-creation", "The add-in loads"});

    // Back to the folder's own list.
    SetNamedSecurityInfoW(folder.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                          nullptr, original, nullptr);
    LocalFree(originalSecurity);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the cases needs no module.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    // InitGoogleTest has taken gtest's own options out of the arguments by now, so what is counted
    // is the program's name and the six paths.
    if (argc != 7) {
        std::fprintf(stderr,
                     "usage: brevon_check_tests <signed DI4300BrevonAddIn.dll> <BrevonCheck.exe> "
                     "<unsigned DI4300BrevonAddIn.dll> <older signed DI4300BrevonAddIn.dll> "
                     "<DI4300BrevonAddIn.dll of another signer> <slow-paths.conf>\n");
        return 2;
    }
    // The order is that of the usage text, which differs from the order in which the globals are
    // declared. The paths are set before RUN_ALL_TESTS, as the first case already copies from
    // them.
    gAddInSource = WindowsPath(argv[1]);
    gCheckSource = WindowsPath(argv[2]);
    gUnsignedAddInSource = WindowsPath(argv[3]);
    gOlderAddInSource = WindowsPath(argv[4]);
    gOtherSignerAddInSource = WindowsPath(argv[5]);
    gSlowPathsSettings = WindowsPath(argv[6]);
    // The tests run while the argument is being evaluated, so the function is entered only after
    // the last case has ended and is given their result.
    return brevon::testing::OnceEveryThreadHasStarted(RUN_ALL_TESTS());
}

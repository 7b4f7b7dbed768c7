// The file operations the add-in makes, as one table of cases run against the platform's
// scripting file-system object and against our own: both must give the same answer for each
// case, and the answer the platform gives.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/wine/support/HexStatus.h"
#include "core/Failure.h"
#include "platform/win32/ScriptingFileSystem.h"
#include "platform/win32/Win32FileSystem.h"

namespace brevon::win32 {
namespace {

enum class Operation {
    FileExists,
    FolderExists,
    RemoveFile,
    ReadAllText,
    // The file is there when asked, and gone before it is opened.
    ReadAfterItVanished,
};

// A file (bytes given) or a folder (no bytes) that a case starts with, in its own folder.
struct Item {
    const wchar_t* name;
    const char* bytes = nullptr;
    std::size_t size = 0;  // for bytes with zeros in them; 0: up to the first zero
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
};

// How another program holds a file of the case open while the operation runs.
struct Holder {
    const wchar_t* name = nullptr;  // nullptr: nobody holds anything
    DWORD access = 0;
    DWORD share = 0;
};

struct Case {
    const char* what;
    std::vector<Item> items;
    Operation operation;
    std::wstring path;  // "%" stands for the case's own folder
    std::string answer;
    Holder holder = {};
};

std::string Quoted(const std::wstring& text) {
    std::string out = "\"";
    for (const wchar_t c : text) {
        char escaped[12];
        if (c == L'\r') {
            out += "\\r";
        } else if (c == L'\n') {
            out += "\\n";
        } else if (c == L'\0') {
            out += "\\0";
        } else if (c == L'"' || c == L'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    return out + "\"";
}

// What a case's read answers: the bytes of `item` read as the system's ANSI code page does.
std::string TextOf(const Item& item) {
    const int size =
        static_cast<int>(item.size ? item.size : std::char_traits<char>::length(item.bytes));
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    text.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_ACP, 0, item.bytes, size, text.data(), size)));
    return "text " + Quoted(text);
}

std::wstring Replaced(const std::wstring& path, const std::wstring& folder) {
    std::wstring out;
    for (const wchar_t c : path) {
        if (c == L'%') {
            out += folder;
        } else {
            out += c;
        }
    }
    return out;
}

// One case's folder, made afresh for each object and removed afterwards.
class CaseFolder {
  public:
    CaseFolder(const Case& c, const char* object) {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        static int made = 0;
        path_ = std::wstring(temp) + L"brevon-fs-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++made) + L"-" + std::wstring(object, object + 3);
        EXPECT_TRUE(CreateDirectoryW(path_.c_str(), nullptr)) << GetLastError();
        for (const Item& item : c.items) Make(item);
    }
    CaseFolder(const CaseFolder&) = delete;
    CaseFolder& operator=(const CaseFolder&) = delete;
    ~CaseFolder() { RemoveAll(path_); }

    const std::wstring& Path() const { return path_; }

    // What the folder holds now, as "name, name" in order; read-only files marked so.
    std::string Listing() const { return ListingOf(path_, L""); }

  private:
    void Make(const Item& item) {
        const std::wstring path = path_ + L"\\" + item.name;
        if (!item.bytes) {
            EXPECT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << GetLastError();
            return;
        }
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
        const DWORD size =
            static_cast<DWORD>(item.size ? item.size : std::char_traits<char>::length(item.bytes));
        DWORD written = 0;
        EXPECT_TRUE(size == 0 || WriteFile(file, item.bytes, size, &written, nullptr));
        CloseHandle(file);
        EXPECT_TRUE(SetFileAttributesW(path.c_str(), item.attributes)) << GetLastError();
    }

    static std::string ListingOf(const std::wstring& folder, const std::wstring& prefix) {
        std::vector<std::string> names;
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return "";
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            std::string entry(prefix.begin(), prefix.end());
            entry.append(name.begin(), name.end());
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                entry += "\\";
                const std::string inside = ListingOf(folder + L"\\" + name, prefix + name + L"\\");
                if (!inside.empty()) entry += ", " + inside;
            } else if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
                entry += " (read-only)";
            }
            names.push_back(entry);
        } while (FindNextFileW(search, &found));
        FindClose(search);
        std::sort(names.begin(), names.end());
        std::string listing;
        for (const std::string& name : names) listing += (listing.empty() ? "" : ", ") + name;
        return listing;
    }

    static void RemoveAll(const std::wstring& folder) {
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring path = folder + L"\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveAll(path);
                } else {
                    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                    DeleteFileW(path.c_str());
                }
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(folder.c_str());
    }

    std::wstring path_;
};

// Whether nothing holds the file open any more: it can be opened without sharing.
std::string OpenState(const std::wstring& path) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "still open";
    CloseHandle(file);
    return "closed";
}

// The whole answer of one object to one case: what the call gave, then what the folder holds.
std::string Answer(FileSystem& fileSystem, const Case& c, const CaseFolder& folder) {
    const std::wstring path = Replaced(c.path, folder.Path());
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.holder.name) {
        held = CreateFileW((folder.Path() + L"\\" + c.holder.name).c_str(), c.holder.access,
                           c.holder.share, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
    }
    std::string answer;
    try {
        switch (c.operation) {
            case Operation::FileExists:
                answer = fileSystem.FileExists(path) ? "true" : "false";
                break;
            case Operation::FolderExists:
                answer = fileSystem.FolderExists(path) ? "true" : "false";
                break;
            case Operation::RemoveFile:
                fileSystem.RemoveFile(path);
                answer = "removed";
                break;
            case Operation::ReadAllText:
                answer = "text " + Quoted(fileSystem.ReadAllText(path));
                if (!c.holder.name) answer += ", " + OpenState(path);
                break;
            case Operation::ReadAfterItVanished:
                answer = fileSystem.FileExists(path) ? "there" : "not there";
                EXPECT_TRUE(DeleteFileW(path.c_str())) << GetLastError();
                answer += ", then text " + Quoted(fileSystem.ReadAllText(path));
                break;
        }
    } catch (const Failure& failure) {
        answer += (answer.empty() ? "" : ", then ") + testing::HexStatus(failure.status());
    }
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    return answer + "; left: " + folder.Listing();
}

const Item kText = {L"Brevon.txt", "12345P100\r\n"};
const Item kFolder = {L"Parts"};

const Item kHighBytes = {L"Brevon.txt", "12345P\xE9\xFC\x80\x81\x9F\xFF\r\n"};
const Item kLoneCarriageReturns = {L"Brevon.txt", "\r12345P1\rP2\n\r\n\n\r"};
const Item kZeros = {L"Brevon.txt",
                     "12\0"
                     "45P\0\0\r\n",
                     10};
const Item kUnicodeMark = {L"Brevon.txt",
                           "\xFF\xFE"
                           "P\0"
                           "1\0",
                           6};

std::vector<Case> Cases() {
    const std::string there = "left: Brevon.txt";
    return {
        // Existence of a file.
        {"a file", {kText}, Operation::FileExists, L"%\\Brevon.txt", "true; " + there},
        {"a missing file", {}, Operation::FileExists, L"%\\Brevon.txt", "false; left: "},
        {"the empty path", {}, Operation::FileExists, L"", "false; left: "},
        {"a read-only file",
         {{L"Brevon.txt", "x", 0, FILE_ATTRIBUTE_READONLY}},
         Operation::FileExists,
         L"%\\Brevon.txt",
         "true; left: Brevon.txt (read-only)"},
        {"a file with a trailing backslash",
         {kText},
         Operation::FileExists,
         L"%\\Brevon.txt\\",
         "false; " + there},
        {"a file in a missing folder",
         {},
         Operation::FileExists,
         L"%\\Gone\\Brevon.txt",
         "false; left: "},
        {"a file by wildcard", {kText}, Operation::FileExists, L"%\\*.txt", "false; " + there},
        {"a file by a question mark",
         {kText},
         Operation::FileExists,
         L"%\\Brevon.tx?",
         "false; " + there},
        {"a folder asked as a file",
         {kFolder},
         Operation::FileExists,
         L"%\\Parts",
         "false; left: Parts\\"},
        {"a file with forward slashes",
         {kText},
         Operation::FileExists,
         L"%/Brevon.txt",
         "true; " + there},
        {"a file in different letter case",
         {kText},
         Operation::FileExists,
         L"%\\BREVON.TXT",
         "true; " + there},

        // Existence of a folder.
        {"a folder", {kFolder}, Operation::FolderExists, L"%\\Parts", "true; left: Parts\\"},
        {"a folder with a trailing backslash",
         {kFolder},
         Operation::FolderExists,
         L"%\\Parts\\",
         "true; left: Parts\\"},
        {"a missing folder", {}, Operation::FolderExists, L"%\\Parts", "false; left: "},
        {"the empty path as a folder", {}, Operation::FolderExists, L"", "false; left: "},
        {"a file asked as a folder",
         {kText},
         Operation::FolderExists,
         L"%\\Brevon.txt",
         "false; " + there},
        {"a folder by wildcard",
         {kFolder},
         Operation::FolderExists,
         L"%\\Par*",
         "false; left: Parts\\"},
        {"a drive's root", {}, Operation::FolderExists, L"C:\\", "true; left: "},
        {"a drive's root without its backslash",
         {},
         Operation::FolderExists,
         L"C:",
         "true; left: "},

        // Deletion, never forced.
        {"removing a file", {kText}, Operation::RemoveFile, L"%\\Brevon.txt", "removed; left: "},
        {"removing a read-only file",
         {{L"Brevon.txt", "x", 0, FILE_ATTRIBUTE_READONLY}},
         Operation::RemoveFile,
         L"%\\Brevon.txt",
         "0x800A0046; left: Brevon.txt (read-only)"},
        {"removing a missing file",
         {},
         Operation::RemoveFile,
         L"%\\Brevon.txt",
         "0x800A0035; left: "},
        {"removing a file in a missing folder",
         {},
         Operation::RemoveFile,
         L"%\\Gone\\Brevon.txt",
         "0x800A004C; left: "},
        {"removing the empty path", {}, Operation::RemoveFile, L"", "0x800A004C; left: "},
        {"removing a folder",
         {kFolder},
         Operation::RemoveFile,
         L"%\\Parts",
         "removed; left: Parts\\"},
        {"removing a file with a trailing backslash",
         {kText},
         Operation::RemoveFile,
         L"%\\Brevon.txt\\",
         "0x800A0035; " + there},
        {"removing a file by its name in other letter case",
         {kText},
         Operation::RemoveFile,
         L"%\\BREVON.TXT",
         "removed; left: "},
        {"removing a file named with a dot after it",
         {kText},
         Operation::RemoveFile,
         L"%\\Brevon.txt.",
         "removed; left: "},
        {"removing a file through a relative part",
         {kText, kFolder},
         Operation::RemoveFile,
         L"%\\Parts\\..\\Brevon.txt",
         "removed; left: Parts\\"},
        {"removing by wildcard",
         {{L"a.txt", "a"}, {L"b.txt", "b"}, {L"c.dat", "c"}, kFolder},
         Operation::RemoveFile,
         L"%\\*.txt",
         "removed; left: Parts\\, c.dat"},
        {"removing by wildcard with a folder among the matches",
         {{L"a.txt", "a"}, {L"b.txt"}},
         Operation::RemoveFile,
         L"%\\*.txt",
         "removed; left: b.txt\\"},
        {"removing a file that its writer holds",
         {kText},
         Operation::RemoveFile,
         L"%\\Brevon.txt",
         "0x80004005; " + there,
         {L"Brevon.txt", GENERIC_WRITE, FILE_SHARE_READ}},
        {"removing a file that a reader shares for deletion",
         {kText},
         Operation::RemoveFile,
         L"%\\Brevon.txt",
         "removed; left: ",
         {L"Brevon.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}},

        // Reading whole, in ANSI text mode.
        {"reading a part-change line",
         {kText},
         Operation::ReadAllText,
         L"%\\Brevon.txt",
         "text \"12345P100\\r\\n\", closed; " + there},
        {"reading bytes above 127",
         {kHighBytes},
         Operation::ReadAllText,
         L"%\\Brevon.txt",
         TextOf(kHighBytes) + ", closed; " + there},
        {"reading lone carriage returns and line feeds",
         {kLoneCarriageReturns},
         Operation::ReadAllText,
         L"%\\Brevon.txt",
         "text \"\\r12345P1\\rP2\\n\\r\\n\\n\\r\", closed; " + there},
        {"reading zero bytes",
         {kZeros},
         Operation::ReadAllText,
         L"%\\Brevon.txt",
         "text \"12\\045P\\0\\0\\r\\n\", closed; " + there},
        {"reading a Unicode byte-order mark as ANSI",
         {kUnicodeMark},
         Operation::ReadAllText,
         L"%\\Brevon.txt",
         TextOf(kUnicodeMark) + ", closed; " + there},
        {"reading an empty file",
         {{L"Brevon.txt", ""}},
         Operation::ReadAllText,
         L"%\\Brevon.txt",
         "text \"\", closed; " + there},
        {"reading a file of one byte",
         {{L"Brevon.txt", "P"}},
         Operation::ReadAllText,
         L"%\\Brevon.txt",
         "text \"P\", closed; " + there},
        {"reading a file of two bytes",
         {{L"Brevon.txt", "P1"}},
         Operation::ReadAllText,
         L"%\\Brevon.txt",
         "text \"P1\", closed; " + there},
        {"reading a read-only file",
         {{L"Brevon.txt", "12345P100\r\n", 0, FILE_ATTRIBUTE_READONLY}},
         Operation::ReadAllText,
         L"%\\Brevon.txt",
         "text \"12345P100\\r\\n\", closed; left: Brevon.txt (read-only)"},
        {"reading a missing file",
         {},
         Operation::ReadAllText,
         L"%\\Brevon.txt",
         "0x800A0035; left: "},
        {"reading a file in a missing folder",
         {},
         Operation::ReadAllText,
         L"%\\Gone\\Brevon.txt",
         "0x800A004C; left: "},
        {"reading the empty path", {}, Operation::ReadAllText, L"", "0x800A004C; left: "},
        {"reading a folder",
         {kFolder},
         Operation::ReadAllText,
         L"%\\Parts",
         "0x800A0046; left: Parts\\"},
        {"reading a file that vanished after the existence test",
         {kText},
         Operation::ReadAfterItVanished,
         L"%\\Brevon.txt",
         "there, then 0x800A0035; left: "},
        {"reading a file that its writer holds",
         {kText},
         Operation::ReadAllText,
         L"%\\Brevon.txt",
         "0x80070020; " + there,
         {L"Brevon.txt", GENERIC_WRITE, FILE_SHARE_READ}},
        {"reading a file that another reader shares",
         {kText},
         Operation::ReadAllText,
         L"%\\Brevon.txt",
         "0x80070020; " + there,
         {L"Brevon.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}},
    };
}

TEST(FileSystemConformance, OurObjectAnswersAsTheScriptingObjectDoes) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        std::string scripting, own;
        {
            const CaseFolder folder(c, "scripting");
            const std::shared_ptr<FileSystem> fileSystem = CreateScriptingFileSystem();
            scripting = Answer(*fileSystem, c, folder);
        }
        {
            const CaseFolder folder(c, "own");
            Win32FileSystem fileSystem;
            own = Answer(fileSystem, c, folder);
        }
        // The folder's name differs between the two runs; answers never show it.
        EXPECT_EQ(own, scripting);
        EXPECT_EQ(scripting, c.answer);
    }
}

}  // namespace
}  // namespace brevon::win32

// What the real DLL makes of input that no arm software should write and no user should type:
// huge, binary and oddly encoded part-change files, names that try to leave the parts
// directory, the arm software's registry value of every type and size, and a parts-directory
// setting that is absurdly long, of the wrong type or on a drive that does not exist. Whatever
// comes, the user gets a status or one of the add-in's own boxes, never a crash or a hang, and
// nothing outside the parts directory is opened.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "AddInFixture.h"
#include "DialogAnswerer.h"
#include "Machine.h"
#include "tests/wine/support/PartDirectorySetting.h"
#include "tests/wine/support/StatusAssertions.h"

namespace brevon::integration {
namespace {

constexpr wchar_t kMissingPrefix[] = L"Cannot Find The Folder ";
constexpr std::size_t kLongestPathShown = 4096;
constexpr wchar_t kEllipsis = L'\u2026';

constexpr wchar_t kWarningText[] = L"WARNING!\r\nANY PREVIOUSLY MADE ALIGNMENTS ARE INVALID!";
constexpr wchar_t kMissingEntryText[] =
    L"ERROR: Cannot Find Registry Entry For Active Armdata Folder!\r\n"
    L"Ensure Orvanis Is Correctly Installed.";
constexpr wchar_t kMissingFolderText[] =
    L"Cannot Find the Parts Directory.\r\nPlease Locate the Directory";
constexpr wchar_t kArmKey[] = L"Software\\Tarvik\\Orvanis\\2.2\\General";

struct ShownBox {
    std::wstring title;
    std::wstring text;
};

// The title and the whole text of every message box on this thread, read as it closes: the
// box answerer reads only the first thousand characters of a text.
class BoxTexts {
  public:
    BoxTexts() : hook_(SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId())) {
        current_ = this;
    }
    BoxTexts(const BoxTexts&) = delete;
    BoxTexts& operator=(const BoxTexts&) = delete;
    ~BoxTexts() {
        current_ = nullptr;
        if (hook_) UnhookWindowsHookEx(hook_);
    }
    bool Hooked() const { return hook_ != nullptr; }
    const std::vector<ShownBox>& Shown() const { return shown_; }
    void Clear() { shown_.clear(); }

  private:
    static std::wstring TextOf(HWND window) {
        if (!window) return {};
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(
            GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
        return text;
    }
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_DESTROYWND && current_) {
            const auto window = reinterpret_cast<HWND>(wParam);
            wchar_t className[16] = {};
            GetClassNameW(window, className, 16);
            // The message box keeps its text in the static control 0xFFFF.
            if (std::wstring(className) == L"#32770" && GetDlgItem(window, 0xFFFF)) {
                current_->shown_.push_back({TextOf(window), TextOf(GetDlgItem(window, 0xFFFF))});
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static inline BoxTexts* current_ = nullptr;
    HHOOK hook_;
    std::vector<ShownBox> shown_;
};

// One of the add-in's own texts, or the missing-document box with a path cut to its bound.
void ExpectOwnBox(const ShownBox& box) {
    const std::wstring prefix = kMissingPrefix;
    if (box.title == L"WARNING!") {
        EXPECT_EQ(box.text, kWarningText);
    } else if (box.text.starts_with(prefix)) {
        EXPECT_EQ(box.title, L"Error");
        EXPECT_LE(box.text.size(), prefix.size() + kLongestPathShown + 1) << "a path not cut";
    } else {
        EXPECT_EQ(box.title, L"Error");
        EXPECT_TRUE(box.text == kMissingEntryText || box.text == kMissingFolderText)
            << ::testing::PrintToString(box.text.substr(0, 200));
    }
}

bool IsBelowParts(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return false;
    std::wstring full(size, L'\0');
    full.resize(GetFullPathNameW(path.c_str(), size, full.data(), nullptr));
    const std::wstring parts = std::wstring(kPartsFolder) + L"\\";
    if (full.size() <= parts.size()) return false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (std::towupper(full[i]) != std::towupper(parts[i])) return false;
    }
    return true;
}

// The paths of the host's Open calls in the journal.
std::vector<std::wstring> OpenedPaths(const std::vector<std::wstring>& actions) {
    const std::wstring open = L"Open(\"";
    const std::wstring rest = L"\", missing, missing, missing)";
    std::vector<std::wstring> paths;
    for (const std::wstring& action : actions) {
        if (action.starts_with(open) && action.ends_with(rest)) {
            paths.push_back(action.substr(open.size(), action.size() - open.size() - rest.size()));
        }
    }
    return paths;
}

// The text as the system code page writes it; nothing when it has no such letters.
std::optional<std::string> InSystemCodePage(const std::wstring& text) {
    BOOL lossy = FALSE;
    const int size =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(),
                            static_cast<int>(text.size()), nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), static_cast<int>(text.size()),
                        bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::string AllBytes(unsigned first) {
    std::string bytes;
    for (unsigned i = 0; i < 256; ++i) bytes.push_back(static_cast<char>((first + i) % 256));
    return bytes;
}

std::string Utf16(std::wstring_view text) {
    std::string bytes;
    for (const wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

class HostileInput : public AddInFixture {
  protected:
    void ConnectQuietly() {
        ASSERT_HR(S_OK, Connect());
        ASSERT_EQ(connectAnswer_, VARIANT_TRUE);
        ASSERT_EQ(Actions().size(), 5u) << "a connect without boxes or dialog";
        ClearJournal();
        texts_.Clear();
    }
    void ExpectOnlyOwnBoxes() {
        for (const ShownBox& box : texts_.Shown()) ExpectOwnBox(box);
    }
    void ExpectNothingOpenedOutsideTheParts() {
        for (const std::wstring& path : OpenedPaths(Actions())) {
            EXPECT_TRUE(IsBelowParts(path)) << ::testing::PrintToString(path.substr(0, 200));
        }
    }

    BoxTexts texts_;
};

// ---------------------------------------------------------------------------------------------
// Part-change files.

struct HostileFile {
    const char* name;
    std::string content;
    std::vector<std::wstring> documents;  // made before the part change
    std::optional<std::wstring> opened;   // the one document opened, as the Open call names it
    std::optional<std::wstring> missing;  // the path the missing-document box shows
    bool fileStays;
    HRESULT answered;
};

void PrintTo(const HostileFile& c, std::ostream* out) {
    *out << c.name;
}

class HostileInputFileTest : public HostileInput,
                             public ::testing::WithParamInterface<HostileFile> {
  protected:
    void TearDown() override {
        for (const std::wstring& document : GetParam().documents) DeleteFileW(document.c_str());
        HostileInput::TearDown();
    }
};

TEST_P(HostileInputFileTest, GivesAStatusOrItsOwnBoxAndOpensNothingOutsideTheParts) {
    const HostileFile& c = GetParam();
    ASSERT_TRUE(texts_.Hooked());
    for (const std::wstring& document : c.documents) {
        const std::wstring folder = document.substr(0, document.find_last_of(L'\\'));
        ASSERT_NO_FATAL_FAILURE(MakeFolder(folder));
        ASSERT_NO_FATAL_FAILURE(WriteWholeFile(document, "inspection document\r\n"));
    }
    ASSERT_NO_FATAL_FAILURE(ConnectQuietly());

    EXPECT_TRUE(NamePart(c.content));
    ExpectEventsAnswered(c.answered);
    EXPECT_EQ(FileExists(kBvnPath), c.fileStays) << "the part-change file";
    ExpectNothingOpenedOutsideTheParts();
    ExpectOnlyOwnBoxes();

    const std::vector<std::wstring> opened = OpenedPaths(Actions());
    if (c.opened) {
        EXPECT_EQ(opened, std::vector<std::wstring>{*c.opened});
    } else {
        EXPECT_EQ(opened, std::vector<std::wstring>());
    }
    std::vector<std::wstring> shown;
    for (const ShownBox& box : texts_.Shown()) shown.push_back(box.text);
    std::vector<std::wstring> expected;
    if (c.missing) {
        expected.push_back(kMissingPrefix +
                           (c.missing->size() > kLongestPathShown
                                ? c.missing->substr(0, kLongestPathShown) + kEllipsis
                                : *c.missing));
    }
    EXPECT_EQ(shown, expected);
}

std::wstring Parts(const std::wstring& rest) {
    return std::wstring(kPartsFolder) + L"\\" + rest;
}

std::vector<HostileFile> HostileFiles() {
    const std::string hugeName(4 << 20, 'H');
    const std::wstring hugePath = Parts(std::wstring(hugeName.size(), L'H') + L"\\" +
                                        std::wstring(hugeName.size(), L'H') + L".pwi");
    const std::wstring longName(5000, L'L');
    const std::wstring tooLongName(20000, L'T');
    const std::wstring P100 = Parts(L"P100\\P100.pwi");

    std::vector<HostileFile> cases = {
        {"HugeLineWithoutCarriageReturnStays", "PART:" + hugeName, {}, {}, {}, true, E_INVALIDARG},
        {"HugeLineNamesNoDocument", "PART:" + hugeName + "\r\n", {}, {}, hugePath, false, S_OK},
        // A zero character ends the text a box shows: the path is shown up to it.
        {"AllByteValuesWithAZeroInTheName", "PART:" + AllBytes(0), {}, {}, Parts(L""), false, S_OK},
        {"BinaryAfterTheLineIsIgnored",
         PartChangeLine("P100") + AllBytes(0),
         {},
         P100,
         {},
         false,
         S_OK},
        // The file is text of the system code page: a byte-order mark is three letters of it.
        {"Utf8ByteOrderMark",
         "\xEF\xBB\xBF" + PartChangeLine("P100"),
         {},
         {},
         Parts(L"RT:P100\\RT:P100.pwi"),
         false,
         S_OK},
        {"Utf16ByteOrderMark",
         "\xFF\xFE" + Utf16(L"PART:P100\r\n"),
         {},
         {},
         Parts(L""),
         false,
         S_OK},
        {"NameOfThousandsOfCharacters",
         PartChangeLine(std::string(longName.begin(), longName.end())),
         {},
         {},
         Parts(longName + L"\\" + longName + L".pwi"),
         false,
         S_OK},
        {"NameTooLongForAnyPath",
         PartChangeLine(std::string(tooLongName.begin(), tooLongName.end())),
         {},
         {},
         Parts(tooLongName + L"\\" + tooLongName + L".pwi"),
         false,
         S_OK},
        {"SlashInsideThePartsOpens",
         PartChangeLine("1234/A"),
         {Parts(L"1234\\A\\1234\\A.pwi")},
         Parts(L"1234/A\\1234/A.pwi"),
         {},
         false,
         S_OK},
        {"ParentFoldersOutOfTheParts",
         PartChangeLine("..\\..\\Windows\\win"),
         {L"C:\\Windows\\win.pwi"},
         {},
         Parts(L"..\\..\\Windows\\win\\..\\..\\Windows\\win.pwi"),
         false,
         S_OK},
        {"DeviceName", PartChangeLine("CON"), {}, {}, Parts(L"CON\\CON.pwi"), false, S_OK},
        {"DeviceNameWithExtension",
         PartChangeLine("NUL.txt"),
         {},
         {},
         Parts(L"NUL.txt\\NUL.txt.pwi"),
         false,
         S_OK},
    };
    if (const auto name = InSystemCodePage(L"Pr\u00FCfteil")) {
        cases.push_back({"SystemCodePageLetters",
                         PartChangeLine(*name),
                         {Parts(L"Pr\u00FCfteil\\Pr\u00FCfteil.pwi")},
                         Parts(L"Pr\u00FCfteil\\Pr\u00FCfteil.pwi"),
                         {},
                         false,
                         S_OK});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, HostileInputFileTest, ::testing::ValuesIn(HostileFiles()),
                         [](const ::testing::TestParamInfo<HostileFile>& param) {
                             return param.param.name;
                         });

// ---------------------------------------------------------------------------------------------
// The arm software's registry value, of every type and size.

struct ValueShape {
    const char* name;
    std::string bytes;
};

std::vector<ValueShape> ValueShapes() {
    const std::string arm = Utf16(L"C:\\Arm");
    const std::string zero(2, '\0');
    return {
        {"empty", ""},
        {"one byte", "C"},
        {"unterminated", arm},
        {"terminated", arm + zero},
        {"two strings", arm + zero + Utf16(L"D:\\Other") + zero + zero},
        {"zero inside", Utf16(L"C:\\Arm") + zero + Utf16(L"\\Hidden") + zero},
        {"253 characters", Utf16(L"C:\\" + std::wstring(250, L'a')) + zero},
        {"254 characters", Utf16(L"C:\\" + std::wstring(251, L'a')) + zero},
        {"255 characters", Utf16(L"C:\\" + std::wstring(252, L'a')) + zero},
        {"odd size", arm + "\x41"},
        {"many kilobytes unterminated", Utf16(L"C:\\" + std::wstring(8000, L'k'))},
        {"many kilobytes terminated", Utf16(L"C:\\" + std::wstring(30000, L'k')) + zero},
    };
}

struct ValueType {
    const char* name;
    DWORD type;
};

void PrintTo(const ValueType& c, std::ostream* out) {
    *out << c.name;
}

class HostileInputArmValueTest : public HostileInput,
                                 public ::testing::WithParamInterface<ValueType> {};

TEST_P(HostileInputArmValueTest, ConnectAnswersWithoutABoxWhateverTheValueHolds) {
    const DWORD type = GetParam().type;
    for (const ValueShape& shape : ValueShapes()) {
        SCOPED_TRACE(shape.name);
        ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, kArmKey, L"Directory", type,
                                  shape.bytes.data(), static_cast<DWORD>(shape.bytes.size())),
                  ERROR_SUCCESS);
        texts_.Clear();
        const HRESULT connected = Connect();
        if (SUCCEEDED(connected)) {
            EXPECT_HR(S_OK, connected);
            EXPECT_EQ(connectAnswer_, VARIANT_TRUE);
        }
        const std::wstring path = BvnPath();
        if (type != REG_SZ) {
            EXPECT_EQ(path, L"") << "only a plain string names the folder";
        } else if (!path.empty()) {
            EXPECT_TRUE(path.ends_with(L"\\Armdata\\Brevon.txt"))
                << ::testing::PrintToString(path.substr(0, 200));
        }
        EXPECT_EQ(texts_.Shown().size(), 0u) << "the key exists: no box";
        ExpectOnlyOwnBoxes();
        EXPECT_HR(S_OK, Disconnect());
        ClearJournal();
    }
}

TEST_F(HostileInput, PlainStringValueNamesTheFolderWithOrWithoutItsTerminator) {
    const std::string arm = Utf16(L"C:\\Arm");
    for (const std::string& bytes : {arm, arm + std::string(2, '\0')}) {
        ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, kArmKey, L"Directory", REG_SZ, bytes.data(),
                                  static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        ASSERT_HR(S_OK, Connect());
        EXPECT_EQ(BvnPath(), kBvnPath) << bytes.size() << " bytes";
        EXPECT_HR(S_OK, Disconnect());
    }
}

TEST_F(HostileInput, MissingKeyAloneShowsTheMissingEntryBox) {
    RemoveArmKey();
    ASSERT_HR(S_OK, Connect());
    ASSERT_EQ(texts_.Shown().size(), 1u);
    EXPECT_EQ(texts_.Shown()[0].text, kMissingEntryText);
    EXPECT_EQ(BvnPath(), L"");
}

INSTANTIATE_TEST_SUITE_P(
    Types, HostileInputArmValueTest,
    ::testing::Values(ValueType{"REG_SZ", REG_SZ}, ValueType{"REG_EXPAND_SZ", REG_EXPAND_SZ},
                      ValueType{"REG_MULTI_SZ", REG_MULTI_SZ}, ValueType{"REG_BINARY", REG_BINARY},
                      ValueType{"REG_DWORD", REG_DWORD}, ValueType{"REG_QWORD", REG_QWORD},
                      ValueType{"REG_NONE", REG_NONE}),
    [](const ::testing::TestParamInfo<ValueType>& param) { return param.param.name; });

// ---------------------------------------------------------------------------------------------
// The parts-directory setting.

struct HostileSetting {
    const char* name;
    DWORD type;
    std::string bytes;
    DialogAnswerer::Button button;
    std::optional<std::wstring> missing;  // what naming P100 then shows; nothing: it opens
};

void PrintTo(const HostileSetting& c, std::ostream* out) {
    *out << c.name;
}

class HostileInputSettingTest : public HostileInput,
                                public ::testing::WithParamInterface<HostileSetting> {};

TEST_P(HostileInputSettingTest, ConnectShowsTheBoxAndTheDialog) {
    const HostileSetting& c = GetParam();
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, testing::kSettingsSectionKey,
                              testing::kPartDirectoryValue, c.type, c.bytes.data(),
                              static_cast<DWORD>(c.bytes.size())),
              ERROR_SUCCESS);
    HRESULT connected = E_FAIL;
    std::string problems;
    {
        DialogAnswerer dialog(std::wstring(kPartsFolder), c.button);
        connected = Connect();
        problems = dialog.Finish();
    }
    ASSERT_HR(S_OK, connected);
    EXPECT_EQ(connectAnswer_, VARIANT_TRUE);
    EXPECT_EQ(problems, "");
    const std::vector<std::wstring> actions = Actions();
    ASSERT_EQ(actions.size(), 7u);
    EXPECT_EQ(actions[5],
              L"box \"Error\" information \"" + std::wstring(kMissingFolderText) + L"\"");
    EXPECT_EQ(actions[6], L"window \"Brevon Parts Directory\"");
    ExpectOnlyOwnBoxes();

    ClearJournal();
    texts_.Clear();
    EXPECT_TRUE(NamePart(PartChangeLine("P100")));
    ExpectEventsAnswered(S_OK);
    ExpectOnlyOwnBoxes();
    if (c.missing) {
        EXPECT_EQ(OpenedPaths(Actions()), std::vector<std::wstring>());
        ASSERT_EQ(texts_.Shown().size(), 1u);
        const std::wstring shown = c.missing->size() > kLongestPathShown
                                       ? c.missing->substr(0, kLongestPathShown) + kEllipsis
                                       : *c.missing;
        EXPECT_EQ(texts_.Shown()[0].text, kMissingPrefix + shown);
    } else {
        EXPECT_EQ(OpenedPaths(Actions()), std::vector<std::wstring>{Parts(L"P100\\P100.pwi")});
    }
}

std::vector<HostileSetting> HostileSettings() {
    const std::wstring longFolder = L"C:\\" + std::wstring(40000, L's');
    const std::string terminator(2, '\0');
    const DWORD number = 42;
    const std::string dword(reinterpret_cast<const char*>(&number), sizeof number);
    return {
        {"ExtremeLengthThenOK",
         REG_SZ,
         Utf16(longFolder) + terminator,
         DialogAnswerer::Button::OK,
         {}},
        {"ExtremeLengthThenCancel", REG_SZ, Utf16(longFolder) + terminator,
         DialogAnswerer::Button::Cancel, longFolder + L"\\P100\\P100.pwi"},
        {"NumberThenOK", REG_DWORD, dword, DialogAnswerer::Button::OK, {}},
        {"MissingDriveThenOK",
         REG_SZ,
         Utf16(L"Q:\\Parts") + terminator,
         DialogAnswerer::Button::OK,
         {}},
        {"MissingDriveThenCancel", REG_SZ, Utf16(L"Q:\\Parts") + terminator,
         DialogAnswerer::Button::Cancel, std::wstring(L"Q:\\Parts\\P100\\P100.pwi")},
    };
}

INSTANTIATE_TEST_SUITE_P(Settings, HostileInputSettingTest, ::testing::ValuesIn(HostileSettings()),
                         [](const ::testing::TestParamInfo<HostileSetting>& param) {
                             return param.param.name;
                         });

}  // namespace
}  // namespace brevon::integration

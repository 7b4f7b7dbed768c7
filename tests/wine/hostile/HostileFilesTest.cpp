// Part-change files no arm software should write, through the real DLL: megabytes in one
// line, binary bytes, byte-order marks, names of thousands of characters, the system code
// page's own letters, and names that lead out of the parts directory or name devices. Whatever
// the file holds, the user gets the fixed texts only (a long path cut to its bound), nothing
// outside the parts directory is opened, and the file is deleted only once a part name was
// read from the whole of it. Where the outcome is known in full, it is checked in full.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/wine/faults/CheckedRun.h"
#include "tests/wine/faults/Station.h"
#include "tests/wine/hostile/HostileChecks.h"
#include "tests/wine/integration/Machine.h"
#include "tests/wine/support/StatusAssertions.h"

namespace brevon::hostile {
namespace {

using faults::Station;
using faults::World;
using namespace integration;

constexpr std::size_t kMegabytes = 8 << 20;

std::string Line(const std::string& part) {
    return "PART:" + part + "\r\n";
}

std::string Ansi(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

std::string Binary(unsigned seed, std::size_t size) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

std::string EveryByte() {
    std::string bytes;
    for (int round = 0; round < 4; ++round) {
        for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
    }
    return bytes;
}

std::string Utf16(const std::wstring& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const wchar_t c : text) {
        const char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Letters of the system code page beyond ASCII, as many as it has up to `count`: "èéêë..."
// under Windows-1252.
std::wstring CodePageLetters(std::size_t count) {
    std::wstring letters;
    for (int value = 0xC0; value <= 0xFF && letters.size() < count; ++value) {
        const char byte = static_cast<char>(value);
        wchar_t letter = 0;
        if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &byte, 1, &letter, 1) == 1 &&
            IsCharAlphaW(letter) && letter > 0x7F) {
            letters += letter;
        }
    }
    return letters;
}

void MakeDocument(const std::wstring& path) {
    ASSERT_NO_FATAL_FAILURE(MakeFolder(path.substr(0, path.rfind(L'\\'))));
    ASSERT_NO_FATAL_FAILURE(WriteWholeFile(path, "inspection document\r\n"));
}

// Documents outside the parts directory where a name that leads out of it would find them.
void MakeDecoys() {
    ASSERT_NO_FATAL_FAILURE(MakeDocument(L"C:\\Decoy.pwi"));
    ASSERT_NO_FATAL_FAILURE(MakeDocument(L"C:\\Decoy\\Decoy.pwi"));
    ASSERT_NO_FATAL_FAILURE(MakeDocument(L"C:\\Decoy\\Decoy\\Decoy.pwi"));
}

std::vector<std::wstring> Opened(const std::wstring& path) {
    return {L"ActiveDocument", L"Documents", L"Open(\"" + path + L"\", missing, missing, missing)",
            L"RunCommand(35010)", L"RunCommand(35005)"};
}

std::vector<std::wstring> MissingBox(const std::wstring& path) {
    return {L"ActiveDocument",
            L"box \"Error\" exclamation \"Cannot Find The Folder " + path + L"\""};
}

// What a file whose outcome is known in full comes to.
struct Expected {
    std::optional<std::wstring> opened;   // the one document opened, as the Open call names it
    std::optional<std::wstring> missing;  // the document path the missing-document box names
    bool fileStays = false;
    HRESULT answered = S_OK;  // every event's answer
};

struct FileCase {
    const char* name;
    std::function<std::string()> content;
    std::function<void()> machine;  // documents beyond P100 and the decoys
    // What the host and the user get, where it is fixed whatever the add-in bounds.
    std::function<std::optional<std::vector<std::wstring>>()> actions;
    std::function<Expected()> expected = {};
};

void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.name;
}

std::function<std::string()> Text(std::string content) {
    return [content] { return content; };
}

std::function<std::optional<std::vector<std::wstring>>()> Exactly(
    std::function<std::vector<std::wstring>()> actions) {
    return [actions] { return std::optional(actions()); };
}

const auto kAnyOutcome = [] { return std::optional<std::vector<std::wstring>>(); };

std::wstring Parts(const std::wstring& rest) {
    return std::wstring(kPartsFolder) + L"\\" + rest;
}
// The document of `part` under the parts directory, part and document named alike.
std::wstring DocumentOf(const std::wstring& part) {
    return Parts(part + L"\\" + part + L".pwi");
}
std::function<Expected()> OpensDocument(std::wstring path) {
    return [path] { return Expected{path, {}}; };
}
std::function<Expected()> ShowsMissing(std::function<std::wstring()> path) {
    return [path] { return Expected{{}, path()}; };
}

void HandleTheFile(const FileCase& c) {
    const std::string content = c.content();
    const auto machine = [&c] {
        ASSERT_NO_FATAL_FAILURE(MakeDecoys());
        if (c.machine) c.machine();
    };
    WholeBoxTexts whole;
    ASSERT_TRUE(whole.Hooked());
    faults::RunChecked(c.name, "part-change file", machine, [&](World& world) {
        ASSERT_HR(S_OK, world.Connect());
        world.Settle();
        Station::Get().Clear();
        whole.Clear();

        const LONG before = world.EventsFired();
        ASSERT_NO_FATAL_FAILURE(WriteWholeFile(kBvnPath, content));
        EXPECT_TRUE(world.SettleAfter(before)) << "no event came";

        const std::vector<std::wstring> actions = Station::Get().Actions();
        const std::vector<std::wstring> boxTexts = Station::Get().BoxTexts();
        const std::vector<HRESULT> answers = Station::Get().EventAnswers();
        const bool fileThere = FileExists(kBvnPath);
        ExpectOnlyFixedBoxTexts(whole.Texts());
        ExpectNothingOpenedOutside(actions, kPartsFolder);
        if (const auto expected = c.actions()) {
            EXPECT_EQ(actions, *expected);
        }
        if (c.expected) {
            const Expected e = c.expected();
            EXPECT_EQ(fileThere, e.fileStays) << "the part-change file";
            for (const HRESULT answer : answers) EXPECT_HR(e.answered, answer);
            EXPECT_EQ(OpenedPaths(actions), e.opened ? std::vector<std::wstring>{*e.opened}
                                                     : std::vector<std::wstring>());
            EXPECT_EQ(whole.Texts(),
                      e.missing ? std::vector<std::wstring>{MissingDocumentText(*e.missing)}
                                : std::vector<std::wstring>());
        }
        if (NamesAPart(content)) {
            // Read whole and deleted; or, where the platform cannot read it so, a failure
            // handed back, no box and the file left for the next change.
            if (fileThere) {
                ASSERT_FALSE(answers.empty());
                EXPECT_TRUE(FAILED(answers.front()));
                EXPECT_TRUE(boxTexts.empty());
            }
        } else if (!content.empty()) {
            // No part name in the whole file: the writer is not done. Nothing is deleted,
            // opened or shown, and the event fails with a status.
            EXPECT_TRUE(fileThere) << "deleted, though no part name could be read from it";
            EXPECT_EQ(actions, std::vector<std::wstring>());
            ASSERT_FALSE(answers.empty());
            EXPECT_HR(E_INVALIDARG, answers.front());
        } else {
            EXPECT_FALSE(fileThere);
            EXPECT_EQ(actions, std::vector<std::wstring>());
        }
        DeleteFileW(kBvnPath);
        world.Settle();
    });
}

const FileCase kFiles[] = {
    {"OrdinaryLine", Text(Line("P100")), nullptr,
     Exactly([] { return Opened(L"C:\\Parts\\P100\\P100.pwi"); })},
    {"MegabytesWithoutCarriageReturn", [] { return "PART:" + std::string(kMegabytes, 'A'); },
     nullptr, Exactly([] { return std::vector<std::wstring>(); })},
    {"MegabytesAfterTheLine", [] { return Line("P100") + std::string(kMegabytes, 'x'); }, nullptr,
     Exactly([] { return Opened(L"C:\\Parts\\P100\\P100.pwi"); })},
    {"RandomBytes", [] { return Binary(1, 64 << 10); }, nullptr, kAnyOutcome},
    {"RandomBytesOtherSeed", [] { return Binary(2, 4096); }, nullptr, kAnyOutcome},
    {"EveryByteValue", EveryByte, nullptr, kAnyOutcome},
    // A zero character ends the text a box shows: the path is shown up to it.
    {"EveryByteValueInTheName", [] { return "PART:" + EveryByte().substr(0, 256); }, nullptr,
     kAnyOutcome, ShowsMissing([] { return Parts(L""); })},
    {"EveryByteValueAfterTheLine", [] { return Line("P100") + EveryByte().substr(0, 256); },
     nullptr, kAnyOutcome, OpensDocument(DocumentOf(L"P100"))},
    {"ZeroBytesInTheName",
     Text(std::string("PART:P1\0\0"
                      "00\r\n",
                      13)),
     nullptr, kAnyOutcome},
    // The file is text of the system code page: a byte-order mark is three letters of it.
    {"Utf8ByteOrderMark", Text("\xEF\xBB\xBF" + Line("P100")), nullptr, kAnyOutcome,
     ShowsMissing([] { return DocumentOf(L"RT:P100"); })},
    {"Utf16LittleEndianByteOrderMark", [] { return Utf16(L"PART:P100\r\n", false); }, nullptr,
     kAnyOutcome, ShowsMissing([] { return Parts(L""); })},
    {"Utf16BigEndianByteOrderMark", [] { return Utf16(L"PART:P100\r\n", true); }, nullptr,
     kAnyOutcome},
    {"CarriageReturnInThePrefix", Text("PA\rT:P100\r\n"), nullptr,
     Exactly([] { return std::vector<std::wstring>(); })},
    {"NameOf300Characters", [] { return Line(std::string(300, 'A')); }, nullptr, kAnyOutcome},
    {"NameOf5000Characters", [] { return Line(std::string(5000, 'B')); }, nullptr, kAnyOutcome,
     ShowsMissing([] { return DocumentOf(std::wstring(5000, L'B')); })},
    {"CodePageLettersDocumentOpens", [] { return Line(Ansi(L"P" + CodePageLetters(6))); },
     [] {
         const std::wstring part = L"P" + CodePageLetters(6);
         ASSERT_NO_FATAL_FAILURE(MakePartDocument(kPartsFolder, part));
     },
     Exactly([] {
         const std::wstring part = L"P" + CodePageLetters(6);
         return Opened(L"C:\\Parts\\" + part + L"\\" + part + L".pwi");
     })},
    {"CodePageLettersDocumentMissing", [] { return Line(Ansi(L"Q" + CodePageLetters(6))); },
     nullptr, Exactly([] {
         const std::wstring part = L"Q" + CodePageLetters(6);
         return MissingBox(L"C:\\Parts\\" + part + L"\\" + part + L".pwi");
     })},
    {"DotDotToADecoy", Text(Line("..\\Decoy")), nullptr, kAnyOutcome},
    {"ForwardSlashDotDotToADecoy", Text(Line("../Decoy")), nullptr, kAnyOutcome},
    {"DotDotThroughAPartToADecoy", Text(Line("P100\\..\\..\\Decoy")), nullptr, kAnyOutcome},
    {"DotDot", Text(Line("..")), nullptr, kAnyOutcome},
    {"Dot", Text(Line(".")), nullptr, kAnyOutcome},
    {"AbsolutePathOfADecoy", Text(Line("C:\\Decoy\\Decoy")), nullptr, kAnyOutcome},
    {"NetworkPath", Text(Line("\\\\server\\share")), nullptr, kAnyOutcome},
    {"StreamName", Text(Line("P100:stream")), nullptr, kAnyOutcome},
    {"TrailingDot", Text(Line("P100.")), nullptr, kAnyOutcome},
    {"TrailingBlank", Text(Line("P100 ")), nullptr, kAnyOutcome},
    {"ForwardSlashInsideTheParts", Text(Line("1234/A")),
     [] { ASSERT_NO_FATAL_FAILURE(MakeDocument(L"C:\\Parts\\1234\\A\\1234\\A.pwi")); }, kAnyOutcome,
     OpensDocument(DocumentOf(L"1234/A"))},
    {"ParentFoldersOutOfTheParts", Text(Line("..\\..\\Windows\\win")),
     [] { ASSERT_NO_FATAL_FAILURE(MakeDocument(L"C:\\Windows\\win.pwi")); }, kAnyOutcome,
     ShowsMissing([] { return DocumentOf(L"..\\..\\Windows\\win"); })},
    {"NameOf20000Characters", [] { return Line(std::string(20000, 'C')); }, nullptr, kAnyOutcome,
     ShowsMissing([] { return DocumentOf(std::wstring(20000, L'C')); })},
    {"DeviceNul", Text(Line("NUL")), nullptr, kAnyOutcome},
    {"DeviceCon", Text(Line("CON")), nullptr, kAnyOutcome,
     ShowsMissing([] { return DocumentOf(L"CON"); })},
    {"DeviceNulWithExtension", Text(Line("NUL.txt")), nullptr, kAnyOutcome,
     ShowsMissing([] { return DocumentOf(L"NUL.txt"); })},
    {"DeviceCom1", Text(Line("COM1")), nullptr, kAnyOutcome},
    {"DeviceLpt1", Text(Line("LPT1")), nullptr, kAnyOutcome},
    {"DeviceConin", Text(Line("CONIN$")), nullptr, kAnyOutcome},
    // A path of millions of characters: the box shows a bounded part of it, so no hang.
    {"MegabytesInTheName", [] { return Line(std::string(kMegabytes, 'A')); }, nullptr, kAnyOutcome,
     ShowsMissing([] { return DocumentOf(std::wstring(kMegabytes, L'A')); })},
};

class HostilePartChangeFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(HostilePartChangeFile, FixedTextsOnlyAndNothingOutsideThePartsDirectory) {
    HandleTheFile(GetParam());
}

const auto kName = [](const ::testing::TestParamInfo<FileCase>& param) {
    return std::string(param.param.name);
};

INSTANTIATE_TEST_SUITE_P(Files, HostilePartChangeFile, ::testing::ValuesIn(kFiles), kName);

}  // namespace
}  // namespace brevon::hostile

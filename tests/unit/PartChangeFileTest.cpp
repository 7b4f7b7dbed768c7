#include "addin/PartChangeFile.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Failure.h"

namespace brevon {
namespace {

struct NameCase {
    const char* what;
    std::wstring content;
    std::wstring name;
};

TEST(PartNameFromContent, TakesCharactersSixUpToTheFirstCarriageReturn) {
    const NameCase cases[] = {
        {"usual line", L"PART:P100\r\n", L"P100"},
        {"carriage return at position 6", L"PART:\r\n", L""},
        {"only the first carriage return ends it", L"PART:A\rB\r\n", L"A"},
        {"later lines ignored", L"PART:P100\r\nPART:P200\r\n", L"P100"},
        {"blanks kept", L"PART:  P 1 \r\n", L"  P 1 "},
        {"line feeds and tabs belong to the name", L"PART:\nP\t1\r", L"\nP\t1"},
        {"prefix not looked at", L"\n\n\n\n\nX\r", L"X"},
        {"letter case kept", L"PART:mOvE \r", L"mOvE "},
        {"embedded zero kept", std::wstring(L"PART:a\0b\r", 9), std::wstring(L"a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PartNameFromContent(c.content), c.name);
    }
}

TEST(PartNameFromContent, FailsWithInvalidArgumentWithoutACarriageReturnFromPositionSix) {
    const NameCase cases[] = {
        {"no carriage return", L"PART:P100\n", L""},
        {"one among the first five characters", L"PA\rRT:P100\r\n", L""},
        {"at position 5", L"PART\r:P100\r", L""},
        {"at position 1", L"\rPART:P100\r", L""},
        {"shorter than the prefix", L"PAR", L""},
        {"empty", L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            PartNameFromContent(c.content);
            ADD_FAILURE() << "no failure";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.status(), kInvalidArgument);
        }
    }
}

TEST(IsMoveKeyword, OnlyTheWordInAnyLetterCase) {
    const struct {
        std::wstring name;
        bool keyword;
    } cases[] = {
        {L"MOVE", true},    {L"move", true},   {L"Move", true},       {L"mOvE", true},
        {L"MOVE ", false},  {L" MOVE", false}, {L"MOVES", false},     {L"MOV", false},
        {L"", false},       {L"M0VE", false},  {L"\uFF2DOVE", false},  // fullwidth M
        {L"MOVE\n", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsMoveKeyword(c.name), c.keyword) << testing::PrintToString(c.name);
    }
}

TEST(PartDocument, NameAndPathJoinedWithoutTouchingSeparators) {
    const struct {
        std::wstring directory;
        std::wstring name;
        std::wstring path;
    } cases[] = {
        {L"D:\\Parts", L"P100", L"D:\\Parts\\P100\\P100.pwi"},
        {L"C:\\Ruza\\Parts\\", L"P100", L"C:\\Ruza\\Parts\\\\P100\\P100.pwi"},
        {L"", L"P100", L"\\P100\\P100.pwi"},
        {L"D:\\Parts", L"", L"D:\\Parts\\\\.pwi"},
        {L"D:\\Parts", L" P 1 ", L"D:\\Parts\\ P 1 \\ P 1 .pwi"},
        {L"\\\\server\\share/", L"p", L"\\\\server\\share/\\p\\p.pwi"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PartDocumentPath(c.directory, c.name), c.path);
    }
    EXPECT_EQ(PartDocumentName(L"P100"), L"P100.pwi");
    EXPECT_EQ(PartDocumentName(L""), L".pwi");
}

TEST(PathAsShown, WholeUpToTheBoundThenCutWithAnEllipsis) {
    const std::wstring bound(kLongestPathShown, L'x');
    const struct {
        const char* what;
        std::wstring path;
        std::wstring shown;
    } cases[] = {
        {"empty", L"", L""},
        {"usual path", L"D:\\Parts\\P100\\P100.pwi", L"D:\\Parts\\P100\\P100.pwi"},
        {"exactly the bound", bound, bound},
        {"one more", bound + L"y", bound + L"\u2026"},
        {"millions", std::wstring(3'000'000, L'z'),
         std::wstring(kLongestPathShown, L'z') + L"\u2026"},
        {"a surrogate pair across the cut stays whole or goes",
         std::wstring(kLongestPathShown - 1, L'x') + L"\xD83D\xDE00" + L"tail",
         std::wstring(kLongestPathShown - 1, L'x') + L"\u2026"},
        {"a pair just before the cut is kept",
         std::wstring(kLongestPathShown - 2, L'x') + L"\xD83D\xDE00" + L"tail",
         std::wstring(kLongestPathShown - 2, L'x') + L"\xD83D\xDE00" + L"\u2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PathAsShown(c.path), c.shown);
    }
}

}  // namespace
}  // namespace brevon

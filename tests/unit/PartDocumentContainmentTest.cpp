/*
 * Checks the rules by which a part's document counts as lying inside the parts directory. Two of
 * them work on text alone: whether each component of a name stays below the directory, and whether
 * one full path lies below another. IsPartDocumentContained combines such rules with a length
 * limit and a resolver that turns the directory and the document into full paths. Its tests pass a
 * model of the platform's resolver, so the model is first compared with the platform's own
 * answers; an error there would make the containment results meaningless.
 */
#include "addin/PartDocumentContainment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "addin/PartChangeFile.h"
#include "tests/unit/FakeFullPaths.h"

namespace brevon {
namespace {

// Both slashes separate components, and a single bad component refuses the name wherever it
// stands, as in A/CON and CON/A. A component is bad if it is empty, ends in a dot or blank,
// contains a colon or a null character, or names a device.
TEST(IsLocalPartName, RefusesEveryComponentThatLeavesOrNamesNoFolder) {
    // For a device only the text before the first dot counts, without trailing blanks and in
    // either case: "AUX .txt" gives AUX and "NUL.tar.gz" gives NUL. COM and LPT need exactly one
    // digit from 1 to 9, superscripts included, so COM0, COM10 and a bare LPT are ordinary names.
    const struct {
        // A string object and not a pointer, so that one row can hold a null character: its
        // explicit length of 4 keeps the x behind it, where a plain literal would end at P1.
        std::wstring name;
        bool local;
    } cases[] = {
        {L"P100", true},
        {L"1234/A", true},
        {L"1234\\A", true},
        {L" P100", true},
        {L".P", true},
        {L"a..b", true},
        {L"*?<>|\"", true},  // the platform finds no such file: missing, not refused
        {L"..\n", true},
        {L"CONSOLE", true},
        {L"COM10", true},
        {L"COM0", true},
        {L"LPT", true},
        {L"NULL.pwi", true},
        {L"xCON", true},
        {L"P\u00E9", true},
        {L"", false},
        {L".", false},
        {L"..", false},
        {L"...", false},
        {L"P.", false},
        {L"P ", false},
        {L" ", false},
        {L"..\\x", false},
        {L"a/../b", false},
        {L"a/./b", false},
        {L"a//b", false},
        {L"a\\", false},
        {L"\\a", false},
        {L"/a", false},
        {L"\\\\server\\share", false},
        {L"C:x", false},
        {L"a\\C:", false},
        {L"P:1", false},
        {L"x.\\y", false},
        {L"x \\y", false},
        {std::wstring(L"P1\0x", 4), false},
        {L"CON", false},
        {L"con", false},
        {L"Con.pwi", false},
        {L"NUL.tar.gz", false},
        {L"nul ", false},
        {L"AUX .txt", false},
        {L"PRN", false},
        {L"COM1", false},
        {L"com9.x", false},
        {L"LPT5", false},
        {L"COM\u00B9", false},
        {L"lpt\u00B3", false},
        {L"CONIN$", false},
        {L"conout$.x", false},
        {L"A/CON", false},
        {L"CON/A", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsLocalPartName(c.name), c.local) << testing::PrintToString(c.name);
    }
}

TEST(IsPathBelow, FolderTextThenASeparatorInEitherCaseOfAsciiLetters) {
    const struct {
        std::wstring path;
        std::wstring folder;
        bool below;
    } cases[] = {
        {L"C:\\Parts\\P\\P.pwi", L"C:\\Parts", true},
        {L"C:\\Parts\\P\\P.pwi", L"C:\\Parts\\", true},
        {L"c:\\PARTS\\P\\P.pwi", L"C:\\parts", true},
        {L"C:\\P\\P.pwi", L"C:\\", true},
        {L"\\\\server\\parts\\P\\P.pwi", L"\\\\server\\parts", true},
        {L"\\\\SERVER\\Parts\\P\\P.pwi", L"\\\\server\\parts\\", true},
        {L"C:\\Parts2\\P\\P.pwi", L"C:\\Parts", false},
        {L"C:\\Parts", L"C:\\Parts", false},
        {L"C:\\Parts\\", L"C:\\Parts", false},
        {L"C:\\Part", L"C:\\Parts", false},
        {L"D:\\Parts\\P\\P.pwi", L"C:\\Parts", false},
        {L"\\\\server\\parts2\\P", L"\\\\server\\parts", false},
        {L"C:\\P\u00C4RTS\\P\\P.pwi", L"C:\\P\u00E4rts", false},  // only ASCII letters fold
        {L"C:\\K\\P", L"C:\\\u212A", false},                      // nor does the Kelvin sign
        {L"C:\\Parts\\P", L"", false},
        {L"\\P", L"\\", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsPathBelow(c.path, c.folder), c.below)
            << testing::PrintToString(c.path) << " below " << testing::PrintToString(c.folder);
    }
}

// The model stands in for the platform in the handler's tests; these are the platform's own
// answers, with C:\windows\system32 current and D:\Other\Dir drive D's own.
TEST(FakeFullPaths, ResolvesAsThePlatformDoes) {
    fakes::FakeFullPaths paths;
    paths.currentDirectory = L"C:\\windows\\system32";
    // A path with a drive but no root starts from that drive's own folder: D:foo\..\..\..\x
    // becomes D:\Other\Dir\foo, loses three components and gives D:\x. Drive E has no entry and
    // starts from its root.
    paths.driveDirectories[L'D'] = L"D:\\Other\\Dir";
    // The end of a path and its middle are trimmed differently. A last component loses all its
    // trailing dots and blanks, while an earlier one loses a single dot and keeps blanks: a...\b
    // gives a..\b, and ...\x gives ..\x, which is not resolved again.
    const struct {
        std::wstring path;
        std::optional<std::wstring> full;
    } cases[] = {
        {L"C:\\Parts", L"C:\\Parts"},
        {L"C:\\Parts\\", L"C:\\Parts\\"},
        {L"C:\\Parts\\\\P\\P.pwi", L"C:\\Parts\\P\\P.pwi"},
        {L"C:/Parts/a/../b", L"C:\\Parts\\b"},
        {L"\\", L"C:\\"},
        {L"\\P\\P.pwi", L"C:\\P\\P.pwi"},
        {L"rel\\x", L"C:\\windows\\system32\\rel\\x"},
        {L".", L"C:\\windows\\system32"},
        {L"..\\..\\..\\..", L"C:\\"},
        {L"C:", L"C:\\windows\\system32\\"},
        {L"c:", L"C:\\windows\\system32\\"},
        {L"C:foo", L"C:\\windows\\system32\\foo"},
        {L"D:", L"D:\\Other\\Dir\\"},
        {L"D:foo\\..\\..\\..\\x", L"D:\\x"},
        {L"E:bar", L"E:\\bar"},
        {L"C:x\\..\\..", L"C:\\windows"},
        {L"\\\\server\\share", L"\\\\server\\share"},
        {L"\\\\server\\share\\", L"\\\\server\\share\\"},
        {L"\\\\server\\share\\.", L"\\\\server\\share\\"},
        {L"\\\\server\\share\\..\\..\\x", L"\\\\server\\share\\x"},
        {L"//server/share/x", L"\\\\server\\share\\x"},
        {L"\\\\server", L"\\\\server"},
        {L"\\\\?\\C:\\a\\..\\b", L"\\\\?\\C:\\b"},
        {L"\\\\?\\C:\\..\\..\\x", L"\\\\?\\x"},
        {L"\\\\.\\C:\\a\\..\\..\\b", L"\\\\.\\b"},
        {L"\\\\?\\C:\\P\\CON", L"\\\\?\\C:\\P\\CON"},
        {L"C:\\Parts.", L"C:\\Parts"},
        {L"C:\\Parts. \\P\\P.pwi", L"C:\\Parts. \\P\\P.pwi"},
        {L"C:\\Parts \\P", L"C:\\Parts \\P"},
        {L"C:\\Parts\\P.\\P.pwi", L"C:\\Parts\\P\\P.pwi"},
        {L"C:\\Parts\\a...\\b", L"C:\\Parts\\a..\\b"},
        {L"C:\\Parts\\...\\x", L"C:\\Parts\\..\\x"},
        {L"C:\\Parts\\a.\\..\\x", L"C:\\Parts\\x"},
        {L"C:\\Parts\\...", L"C:\\Parts\\"},
        {L"C:\\Parts\\a\\. ", L"C:\\Parts\\a\\"},
        {L"C:\\Parts\\..", L"C:\\"},
        {L"C:\\Parts\\CON", L"\\\\.\\CON"},
        {L"C:\\Parts\\con .txt", L"\\\\.\\con"},
        {L"C:\\Parts\\COM0", L"C:\\Parts\\COM0"},
        {L"C:\\Parts\\CON\\P", L"C:\\Parts\\CON\\P"},
        {L"\\\\server\\share\\a\\CON", L"\\\\server\\share\\a\\CON"},
        {L"C:\\P\\x.\\", L"C:\\P\\x\\"},
        {L"D:\\", L"D:\\"},
        {L"D:\\\\", L"D:\\"},
        {L"D:Parts\\", L"D:\\Other\\Dir\\Parts\\"},
        {L"C:\\Ruza\\Parts\\\\", L"C:\\Ruza\\Parts\\"},
        {L"C:\\Parts.\\", L"C:\\Parts\\"},
        {L"C:\\Parts \\", L"C:\\Parts \\"},
        {L"C:\\Parts\\CON\\", L"C:\\Parts\\CON\\"},
        {L"", std::nullopt},
        {std::wstring(L"C:\\a\0b", 6), std::nullopt},
        {L"C:\\" + std::wstring(kLongestPath, L'x'), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(paths.FullPath(c.path), c.full) << testing::PrintToString(c.path);
    }
}

// The directory is resolved with a separator at its end, as the document path has one there. For
// C: this gives C:\, and C:\P100\P100.pwi lies below it; C: alone would resolve to the current
// folder, C:\Work\, and the document would seem to lie outside.
TEST(IsPartDocumentContained, TheDocumentResolvedLiesInTheDirectoryResolved) {
    const struct {
        const char* what;
        std::wstring directory;
        std::wstring name;
        bool contained;
        std::wstring current = L"C:\\Work";
    } cases[] = {
        {"drive folder", L"D:\\Parts", L"P100", true},
        {"default, ending in a backslash", L"C:\\Ruza\\Parts\\", L"P100", true},
        {"a sub-folder named by the part", L"D:\\Parts", L"1234/A", true},
        {"UNC share", L"\\\\server\\parts", L"P100", true},
        {"UNC share's root", L"\\\\server\\parts\\", L"1234\\A", true},
        {"empty: the current drive's root", L"", L"P100", true},
        {"empty, on a share", L"", L"P100", true, L"\\\\server\\parts\\dir"},
        {"relative directory", L"Parts", L"P100", true},
        {"directory with dots of its own", L"D:\\Parts\\..\\Other\\.", L"P100", true},
        {"directory ending in a dot", L"D:\\Parts.", L"P100", true},
        {"slashes in the directory", L"D:/Parts/", L"P100", true},
        {"the current drive alone, its current folder elsewhere", L"C:", L"P100", true},
        {"the current drive alone, on its root", L"C:", L"P100", true, L"C:\\"},
        {"another drive alone, its current folder elsewhere", L"P:", L"P100", true},
        {"another drive's root", L"P:\\", L"P100", true},
        {"a folder of another drive's current folder", L"P:Parts", L"P100", true},
        // Alone, these resolve to another folder (D:\Parts, \\.\CON); in the document path
        // they are the folder the document lies in.
        {"directory ending in a blank", L"D:\\Parts ", L"P100", true},
        {"directory naming a device", L"D:\\Parts\\CON", L"P100", true},
        {"name leaving the directory", L"D:\\Parts", L"..\\Secret", false},
        {"name that is a device", L"D:\\Parts", L"AUX", false},
        {"empty name", L"D:\\Parts", L"", false},
        {"name with a drive", L"D:\\Parts", L"E:x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fakes::FakeFullPaths paths;
        paths.currentDirectory = c.current;
        // Gives drive P a folder other than its root, so that the rows can differ: P:Parts lies in
        // P:\Elsewhere\Parts, while P: followed by the separator is the root P:\.
        paths.driveDirectories[L'P'] = L"P:\\Elsewhere";
        EXPECT_EQ(IsPartDocumentContained(c.directory, c.name, paths), c.contained);
    }
}

TEST(IsPartDocumentContained, NothingWhenEitherPathCannotBeResolved) {
    // The two texts exactly as they are handed to the resolver, the directory with its separator.
    // Refusing either one is enough for a false answer, though the same directory and name are
    // contained otherwise.
    for (const std::wstring refused : {L"D:\\Parts\\", L"D:\\Parts\\P100\\P100.pwi"}) {
        SCOPED_TRACE(testing::PrintToString(refused));
        fakes::FakeFullPaths paths;
        paths.unresolvable.insert(refused);
        EXPECT_FALSE(IsPartDocumentContained(L"D:\\Parts", L"P100", paths));
    }
}

TEST(IsPartDocumentContained, APathLongerThanThePlatformTakesNamesNoDocument) {
    const std::wstring directory =
        L"D:\\Parts";  // the path is this, 6 characters and the name twice
    // The 6 are two backslashes and .pwi. The division rounds down, so the longest path may be one
    // character short of the limit; one more character in the name adds two to the path and
    // exceeds it in either case.
    const std::size_t longestName = (kLongestPath - directory.size() - 6) / 2;
    const struct {
        const char* what;
        std::wstring directory;
        std::size_t nameLength;
        bool contained;
    } cases[] = {
        {"the longest", directory, longestName, true},
        {"one more", directory, longestName + 1, false},
        {"millions", directory, 4'000'000, false},
        {"directory alone too long", L"D:\\" + std::wstring(kLongestPath, L'd'), 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fakes::FakeFullPaths paths;
        const std::wstring name(c.nameLength, L'n');
        EXPECT_EQ(IsPartDocumentContained(c.directory, name, paths), c.contained);
        // A path beyond the platform's is never even handed to it.
        if (!c.contained) {
            EXPECT_TRUE(paths.asked.empty());
        }
    }
}

}  // namespace
}  // namespace brevon

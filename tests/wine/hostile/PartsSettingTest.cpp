// The per-user parts-directory setting of extreme length, of the wrong type, and naming
// drives, servers and devices that are not folders, through the real DLL. Whatever it holds,
// connect asks for the folder with the fixed box and the dialog where it finds none, a
// cancelled dialog keeps the setting as it was, a folder chosen there serves at once, and the
// next part change opens nothing but the part's document in its folder under the parts
// directory.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/wine/faults/BoxTexts.h"
#include "tests/wine/faults/CheckedRun.h"
#include "tests/wine/faults/Station.h"
#include "tests/wine/hostile/HostileChecks.h"
#include "tests/wine/integration/Machine.h"
#include "tests/wine/support/DialogDriver.h"
#include "tests/wine/support/StatusAssertions.h"
#include "tests/wine/support/StoredPartDirectory.h"

namespace brevon::hostile {
namespace {

using faults::Station;
using faults::World;
using testing::DialogDriver;
using namespace integration;

// One stored value and the user's answer to it. Cases that leave `exactly` out are held only to
// the general rules: fixed texts, nothing opened outside, and a setting left unchanged on Cancel.
struct SettingCase {
    const char* name;
    DWORD type;
    std::string bytes;  // as stored
    // What the user does in the dialog, should it come: C:\Parts typed and OK, or Cancel.
    DialogDriver::Button button = DialogDriver::Button::Cancel;
    // Where the outcome is known in full: the dialog comes, and naming P100 then shows the
    // missing-document box for this path (none: the document opens from C:\Parts).
    std::optional<std::optional<std::wstring>> exactly = std::nullopt;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the case's raw
// contents, which run to some 80,000 bytes for the longest values.
void PrintTo(const SettingCase& c, std::ostream* out) {
    *out << c.name;
}

// Writes the low byte first, as the registry holds strings, without a byte-order mark. C:\Parts
// gives 16 bytes and two more for the terminator; with `ended` false the terminator is left out,
// for a string stored unended.
std::string Utf16(const std::wstring& text, bool ended = true) {
    std::string bytes;
    for (const wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    if (ended) bytes += std::string(2, '\0');
    return bytes;
}

// Grows the path by two characters at a time from the 8 of C:\Parts, then cuts it to exactly
// `length`. 300 is reached after 146 rounds with nothing to cut; an odd length would lose the last
// P and end in a backslash.
std::wstring Long(std::size_t length) {
    std::wstring path = L"C:\\Parts";
    while (path.size() < length) path += L"\\P";
    return path.substr(0, length);
}

// The stored value as it is, to compare after a cancelled dialog.
std::string StoredBytes() {
    // The first call only asks for the size. RRF_NOEXPAND keeps a value such as
    // %SystemDrive%\Parts as written, so the comparison sees the stored text and not its
    // expansion.
    DWORD size = 0, type = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, testing::kSettingsSectionKey, testing::kPartDirectoryValue,
                     RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size) != ERROR_SUCCESS) {
        return "(none)";
    }
    std::string bytes(size, '\0');
    RegGetValueW(HKEY_CURRENT_USER, testing::kSettingsSectionKey, testing::kPartDirectoryValue,
                 RRF_RT_ANY | RRF_NOEXPAND, &type, bytes.data(), &size);
    // The size asked for beforehand can be larger than what is then written, so the bytes are cut
    // to the size the second call reports.
    bytes.resize(size);
    // The type goes in front so that the same bytes rewritten under another type still count as a
    // change; it also keeps a stored value from looking like the "(none)" above.
    return std::to_string(type) + ":" + bytes;
}

// 40,003 characters, beyond what a Windows path can hold. It must stay above the table, whose
// entries copy it during static initialisation in order of definition.
const std::wstring kExtremeFolder = L"C:\\" + std::wstring(40000, L's');

// An empty std::optional<std::wstring>() as the last entry is not the same as leaving it out: the
// outer optional is then set, which demands the dialog and an opened document, while the inner one
// says no missing-document box.
const SettingCase kSettings[] = {
    {"PathOf300Characters", REG_SZ, Utf16(Long(300))},
    {"PathOf5000Characters", REG_SZ, Utf16(Long(5000))},
    {"PathOf40000Characters", REG_SZ, Utf16(Long(40000))},
    {"Number", REG_DWORD, std::string("\x05\0\0\0", 4)},
    {"Binary", REG_BINARY, "C:\\Parts"},
    {"MultipleStrings", REG_MULTI_SZ, Utf16(L"C:\\Parts") + std::string(2, '\0')},
    {"ExpandableString", REG_EXPAND_SZ, Utf16(L"%SystemDrive%\\Parts")},
    {"NoType", REG_NONE, ""},
    {"StringNotEnded", REG_SZ, Utf16(L"C:\\Parts", false)},
    {"EmptyString", REG_SZ, ""},
    {"ZeroInside", REG_SZ, Utf16(L"C:\\Parts") + Utf16(L"Decoy")},
    {"MissingDrive", REG_SZ, Utf16(L"Q:\\Parts"), DialogDriver::Button::Cancel,
     std::optional<std::wstring>(L"Q:\\Parts\\P100\\P100.pwi")},
    {"MissingDriveThenOK", REG_SZ, Utf16(L"Q:\\Parts"), DialogDriver::Button::OK,
     std::optional<std::wstring>()},
    {"NumberThenOK", REG_DWORD, std::string("\x2A\0\0\0", 4), DialogDriver::Button::OK,
     std::optional<std::wstring>()},
    {"ExtremeLengthThenOK", REG_SZ, Utf16(kExtremeFolder), DialogDriver::Button::OK,
     std::optional<std::wstring>()},
    {"ExtremeLengthThenCancel", REG_SZ, Utf16(kExtremeFolder), DialogDriver::Button::Cancel,
     std::optional<std::wstring>(kExtremeFolder + L"\\P100\\P100.pwi")},
    {"MissingDriveAlone", REG_SZ, Utf16(L"Q:")},
    {"LongFormOfAMissingDrive", REG_SZ, Utf16(L"\\\\?\\Q:\\Parts")},
    {"NetworkShare", REG_SZ, Utf16(L"\\\\server\\share\\Parts")},
    {"DeviceNul", REG_SZ, Utf16(L"\\\\.\\NUL")},
    {"DeviceNameNul", REG_SZ, Utf16(L"NUL")},
    {"DeviceNameCon", REG_SZ, Utf16(L"CON")},
    {"Blanks", REG_SZ, Utf16(L"   ")},
};

class HostilePartsSetting : public ::testing::TestWithParam<SettingCase> {};

// Runs in two stages over one stored value: connect, with a driver answering the dialog if it
// comes, then a part change naming P100. The recorded actions and box texts are cleared before
// each stage, so each is judged on its own.
TEST_P(HostilePartsSetting, AsksForTheFolderOrOpensOnlyInsideIt) {
    const SettingCase& c = GetParam();
    const auto machine = [&c] {
        // Type and bytes go in exactly as the case gives them, so mismatched types and missing
        // terminators reach the registry unchanged.
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, testing::kSettingsSectionKey,
                                  testing::kPartDirectoryValue, c.type, c.bytes.data(),
                                  static_cast<DWORD>(c.bytes.size())),
                  ERROR_SUCCESS);
    };
    WholeBoxTexts whole;
    // With no hook the collected texts would stay empty, and the checks that expect no box would
    // pass without having seen anything.
    ASSERT_TRUE(whole.Hooked());
    faults::RunChecked(c.name, "parts setting", machine, [&c, &whole](World& world) {
        // Read before connect, as the value that a cancelled dialog must leave behind.
        const std::string stored = StoredBytes();
        Station::Get().Clear();
        whole.Clear();
        HRESULT connected = E_PENDING;
        std::string problems;
        {
            const bool ok = c.button == DialogDriver::Button::OK;
            // The driver has to be waiting before connect starts, since the dialog comes up during
            // that call; for Cancel no folder is typed.
            DialogDriver user(DialogDriver::Answer(
                ok ? std::optional<std::wstring>(kPartsFolder) : std::nullopt, c.button));
            connected = world.Connect();
            problems = user.Stop();
        }
        EXPECT_EQ(problems, "");
        EXPECT_HR(S_OK, connected);
        EXPECT_EQ(world.connectAnswer, VARIANT_TRUE);
        const std::vector<std::wstring> boxes = Station::Get().BoxTexts();
        ExpectOnlyFixedBoxTexts(whole.Texts());
        const std::vector<std::wstring> actions = Station::Get().Actions();
        // The dialog counts as shown only if its window is the last thing connect brought up; the
        // fixed folder box must then have come exactly once, and otherwise not at all.
        const bool asked =
            !actions.empty() && actions.back() == L"window \"Brevon Parts Directory\"";
        if (asked) {
            EXPECT_EQ(boxes, std::vector<std::wstring>{faults::kMissingFolderText});
        } else {
            EXPECT_EQ(boxes, std::vector<std::wstring>());
        }
        if (c.exactly) {
            ASSERT_TRUE(asked) << "no dialog";
            EXPECT_EQ(
                actions[actions.size() - 2],
                L"box \"Error\" information \"" + std::wstring(faults::kMissingFolderText) + L"\"");
        }
        // This holds for Cancel cases in which no dialog came as well: connect alone must not
        // rewrite the setting.
        if (c.button == DialogDriver::Button::Cancel) {
            EXPECT_EQ(StoredBytes(), stored) << "the dialog was cancelled";
        }

        // Lets what connect set off finish first, so that it is not counted as part of the part
        // change.
        world.Settle();
        Station::Get().Clear();
        whole.Clear();
        EXPECT_TRUE(world.NamePart(PartChangeLine("P100")));
        ExpectOnlyFixedBoxTexts(whole.Texts());
        // The bound is the fixed parts folder whatever the setting names, so a document opened
        // from any other stored folder fails here.
        ExpectNothingOpenedOutside(Station::Get().Actions(), kPartsFolder);
        // A missing document is no failure to the host: the event still answers S_OK and the
        // part-change file is still deleted.
        for (const HRESULT answer : Station::Get().EventAnswers()) EXPECT_HR(S_OK, answer);
        EXPECT_FALSE(FileExists(kBvnPath));
        // MissingDrive must open nothing and show the box for Q:\Parts\P100\P100.pwi;
        // MissingDriveThenOK must open C:\Parts\P100\P100.pwi with no box. For
        // ExtremeLengthThenCancel the path has 40,017 characters, so the expected text holds its
        // first 4096 and an ellipsis.
        if (c.exactly) {
            const std::optional<std::wstring>& missing = *c.exactly;
            EXPECT_EQ(OpenedPaths(Station::Get().Actions()),
                      missing ? std::vector<std::wstring>()
                              : std::vector<std::wstring>{L"C:\\Parts\\P100\\P100.pwi"});
            EXPECT_EQ(whole.Texts(), missing
                                         ? std::vector<std::wstring>{MissingDocumentText(*missing)}
                                         : std::vector<std::wstring>());
        }
    });
}

INSTANTIATE_TEST_SUITE_P(PartsSetting, HostilePartsSetting, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<SettingCase>& param) {
                             // The name becomes part of the test's own name, so it must be unique
                             // in the table and hold only letters and digits.
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace brevon::hostile

// The arm software's registry value "Directory" of every type and of sizes from nothing to
// many kilobytes, ended by a zero or not, holding two strings or a zero inside, through the
// real DLL. Whatever it holds, connect answers True without a box, and the part-change path is
// either empty or a folder taken from the value's own text followed by \Armdata\Brevon.txt;
// a plain string names its folder with or without its terminator. Without the key, connect
// shows its box once.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/wine/faults/BoxTexts.h"
#include "tests/wine/faults/CheckedRun.h"
#include "tests/wine/faults/Station.h"
#include "tests/wine/integration/Machine.h"
#include "tests/wine/support/StatusAssertions.h"

namespace brevon::hostile {
namespace {

using faults::Station;
using faults::World;
using integration::RemoveArmKey;

constexpr wchar_t kArmKey[] = L"Software\\Tarvik\\Orvanis\\2.2\\General";
constexpr wchar_t kSuffix[] = L"\\Armdata\\Brevon.txt";
constexpr wchar_t kFolder[] = L"C:\\Arm";

struct TypeCase {
    const char* name;
    DWORD type;
};

void PrintTo(const TypeCase& c, std::ostream* out) {
    *out << c.name;
}

bool IsText(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ || type == REG_LINK;
}

// `size` bytes: the folder's text in UTF-16 for the text types (as the registry keeps them),
// its bytes for the others, then 'x's; the last character zero when `ended`.
std::string ValueBytes(DWORD type, std::size_t size, bool ended) {
    std::string pattern;
    if (IsText(type)) {
        for (const wchar_t c : std::wstring(kFolder)) {
            pattern += static_cast<char>(c & 0xFF);
            pattern += static_cast<char>(c >> 8);
        }
    } else {
        for (const wchar_t c : std::wstring(kFolder)) pattern += static_cast<char>(c);
    }
    std::string bytes = pattern.substr(0, size);
    while (bytes.size() < size) bytes += IsText(type) && bytes.size() % 2 ? '\0' : 'x';
    const std::size_t zeros = IsText(type) ? (type == REG_MULTI_SZ ? 4 : 2) : 1;
    if (ended) {
        for (std::size_t i = 0; i < zeros && i < bytes.size(); ++i) bytes[bytes.size() - 1 - i] = 0;
    }
    return bytes;
}

// The characters the value's text holds, as the registry keeps text values.
std::wstring ValueText(const std::string& bytes) {
    std::wstring text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                     static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    return text;
}

const std::size_t kSizes[] = {0,   1,   2,   3,   12,  14,  253,  254,
                              255, 256, 506, 508, 510, 512, 4096, 65534};

// Values of particular shapes, as text of the registry's own kind (UTF-16).
struct ValueShape {
    const char* name;
    std::string bytes;
};

std::string Utf16(const std::wstring& text) {
    std::string bytes;
    for (const wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

std::vector<ValueShape> ValueShapes() {
    const std::string arm = Utf16(kFolder);
    const std::string zero(2, '\0');
    return {
        {"two strings", arm + zero + Utf16(L"D:\\Other") + zero + zero},
        {"zero inside", arm + zero + Utf16(L"\\Hidden") + zero},
        {"253 characters", Utf16(L"C:\\" + std::wstring(250, L'a')) + zero},
        {"254 characters", Utf16(L"C:\\" + std::wstring(251, L'a')) + zero},
        {"255 characters", Utf16(L"C:\\" + std::wstring(252, L'a')) + zero},
        {"odd size", arm + "\x41"},
        {"many kilobytes unterminated", Utf16(L"C:\\" + std::wstring(8000, L'k'))},
        {"many kilobytes terminated", Utf16(L"C:\\" + std::wstring(30000, L'k')) + zero},
    };
}

// Stores the value, connects and checks what the add-in made of it; disconnects again.
void ConnectOn(World& world, DWORD type, const std::string& bytes, bool namesTheFolder) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, kArmKey, L"Directory", type, bytes.data(),
                              static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    Station::Get().Clear();
    EXPECT_HR(S_OK, world.Connect());
    EXPECT_EQ(world.connectAnswer, VARIANT_TRUE);
    EXPECT_EQ(Station::Get().BoxTexts(), std::vector<std::wstring>());

    const std::wstring path = world.BvnPath();
    EXPECT_EQ(path.find(L'\0'), std::wstring::npos);
    if (type != REG_SZ) {
        EXPECT_EQ(path, L"") << "a value of another type than a string";
    } else if (!path.empty()) {
        ASSERT_TRUE(path.ends_with(kSuffix)) << ::testing::PrintToString(path.substr(0, 200));
        const std::wstring folder = path.substr(0, path.size() - wcslen(kSuffix));
        // Nothing of the folder that the value does not hold.
        EXPECT_TRUE(ValueText(bytes).starts_with(folder))
            << ::testing::PrintToString(folder.substr(0, 200));
    }
    if (type == REG_SZ && namesTheFolder) {
        EXPECT_EQ(path, std::wstring(kFolder) + kSuffix);
    }
    const std::vector<std::wstring> actions = Station::Get().Actions();
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions.back(), L"Watch(\"" + path + L"\", 0)");
    EXPECT_HR(S_OK, world.Disconnect());
}

const TypeCase kTypes[] = {
    {"None", REG_NONE},
    {"String", REG_SZ},
    {"ExpandableString", REG_EXPAND_SZ},
    {"Binary", REG_BINARY},
    {"Number", REG_DWORD},
    {"BigEndianNumber", REG_DWORD_BIG_ENDIAN},
    {"Link", REG_LINK},
    {"MultipleStrings", REG_MULTI_SZ},
    {"ResourceList", REG_RESOURCE_LIST},
    {"ResourceDescriptor", REG_FULL_RESOURCE_DESCRIPTOR},
    {"ResourceRequirements", REG_RESOURCE_REQUIREMENTS_LIST},
    {"LongNumber", REG_QWORD},
    {"UnknownType", 0x7FFF},
};

class HostileArmEntry : public ::testing::TestWithParam<TypeCase> {};

TEST_P(HostileArmEntry, ConnectsWithoutABoxOnAPathFromTheValueOrNone) {
    const TypeCase& c = GetParam();
    faults::RunChecked(c.name, "arm registry value", nullptr, [&c](World& world) {
        for (const std::size_t size : kSizes) {
            for (const bool ended : {true, false}) {
                if (!ended && size == 0) continue;
                SCOPED_TRACE(std::to_string(size) + " bytes, " + (ended ? "" : "not ") +
                             "ended by a zero");
                // C:\Arm with its terminator, and without it.
                const bool whole = ended ? size == 14 : size == 12;
                ConnectOn(world, c.type, ValueBytes(c.type, size, ended), whole);
            }
        }
        for (const ValueShape& shape : ValueShapes()) {
            SCOPED_TRACE(shape.name);
            ConnectOn(world, c.type, shape.bytes, false);
        }
    });
}

TEST(ArmEntry, MissingKeyAloneShowsTheMissingEntryBoxOnce) {
    const auto machine = [] { RemoveArmKey(); };
    faults::RunChecked("MissingKey", "arm registry value", machine, [](World& world) {
        Station::Get().Clear();
        EXPECT_HR(S_OK, world.Connect());
        EXPECT_EQ(Station::Get().BoxTexts(),
                  std::vector<std::wstring>{faults::kMissingArmEntryText});
        EXPECT_EQ(world.BvnPath(), L"");
    });
}

INSTANTIATE_TEST_SUITE_P(ArmEntry, HostileArmEntry, ::testing::ValuesIn(kTypes),
                         [](const ::testing::TestParamInfo<TypeCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace brevon::hostile

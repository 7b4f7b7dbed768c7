// The module's resources: their languages, the interface identifier, the launcher bitmap
// and the version block.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AddInModule.h"
#include "component/BrevonInterfaces.h"
#include "platform/win32/com/Unique.h"

namespace brevon::test {
namespace {

constexpr WORD kNeutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
constexpr WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

struct Bytes {
    const BYTE* data = nullptr;
    DWORD size = 0;
};

Bytes ResourceBytes(const wchar_t* type, const wchar_t* name, WORD language) {
    HRSRC resource = FindResourceExW(AddInModule(), type, name, language);
    if (!resource) return {};
    HGLOBAL loaded = LoadResource(AddInModule(), resource);
    if (!loaded) return {};
    return {static_cast<const BYTE*>(LockResource(loaded)),
            SizeofResource(AddInModule(), resource)};
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) {
    reinterpret_cast<std::vector<WORD>*>(found)->push_back(language);
    return TRUE;
}

TEST(ResourcesTest, EachResourceHasExactlyItsLanguage) {
    struct Expected {
        const wchar_t* type;
        const wchar_t* name;
        WORD language;
    };
    const Expected resources[] = {
        {L"TYPELIB", MAKEINTRESOURCEW(1), kNeutral},
        {L"_IID_CBREVON", MAKEINTRESOURCEW(1), kNeutral},
        {RT_BITMAP, MAKEINTRESOURCEW(101), kEnglishUs},
        {RT_VERSION, MAKEINTRESOURCEW(1), kEnglishUs},
    };
    for (const Expected& expected : resources) {
        std::vector<WORD> languages;
        EnumResourceLanguagesW(AddInModule(), expected.type, expected.name, CollectLanguage,
                               reinterpret_cast<LONG_PTR>(&languages));
        EXPECT_EQ(std::vector<WORD>{expected.language}, languages)
            << (IS_INTRESOURCE(expected.type)
                    ? L"#" + std::to_wstring(reinterpret_cast<UINT_PTR>(expected.type))
                    : std::wstring(expected.type));
    }
}

TEST(ResourcesTest, InterfaceIdResourceIsCountThenGuid) {
    Bytes resource = ResourceBytes(L"_IID_CBREVON", MAKEINTRESOURCEW(1), kNeutral);
    ASSERT_EQ(20u, resource.size);
    DWORD count = 0;
    std::memcpy(&count, resource.data, 4);
    EXPECT_EQ(16u, count);
    GUID stored{};
    std::memcpy(&stored, resource.data + 4, sizeof stored);
    EXPECT_EQ(IID__cBrevon, stored);
}

TEST(ResourcesTest, LauncherBitmapIsSixteenSquarePureBlueWithoutFileHeader) {
    Bytes resource = ResourceBytes(RT_BITMAP, MAKEINTRESOURCEW(101), kEnglishUs);
    ASSERT_EQ(sizeof(BITMAPINFOHEADER) + 16 * 48, resource.size);
    BITMAPINFOHEADER header{};
    std::memcpy(&header, resource.data, sizeof header);
    EXPECT_EQ(40u, header.biSize);
    EXPECT_EQ(16, header.biWidth);
    EXPECT_EQ(16, header.biHeight) << "positive: bottom-up";
    EXPECT_EQ(1, header.biPlanes);
    EXPECT_EQ(24, header.biBitCount);
    EXPECT_EQ(static_cast<DWORD>(BI_RGB), header.biCompression);
    EXPECT_EQ(0u, header.biSizeImage);
    EXPECT_EQ(2834, header.biXPelsPerMeter);
    EXPECT_EQ(2834, header.biYPelsPerMeter);
    EXPECT_EQ(0u, header.biClrUsed);
    EXPECT_EQ(0u, header.biClrImportant);
    for (DWORD at = sizeof header; at < resource.size; at += 3) {
        ASSERT_EQ(0xFF, resource.data[at]) << "blue at byte " << at;
        ASSERT_EQ(0x00, resource.data[at + 1]) << "green at byte " << at;
        ASSERT_EQ(0x00, resource.data[at + 2]) << "red at byte " << at;
    }

    // As the host loads it: by the module's instance handle and the number 101.
    const win32::UniqueBitmap image(static_cast<HBITMAP>(
        LoadImageW(AddInModule(), MAKEINTRESOURCEW(101), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    ASSERT_TRUE(image);
    DIBSECTION section{};
    ASSERT_EQ(static_cast<int>(sizeof section), GetObjectW(image.Get(), sizeof section, &section));
    EXPECT_EQ(16, section.dsBm.bmWidth);
    EXPECT_EQ(16, section.dsBm.bmHeight);
    EXPECT_EQ(24, section.dsBm.bmBitsPixel);
    const auto* pixels = static_cast<const BYTE*>(section.dsBm.bmBits);
    ASSERT_NE(nullptr, pixels);
    int blue = 0;
    for (LONG row = 0; row < 16; ++row)
        for (LONG column = 0; column < 16; ++column) {
            const BYTE* pixel = pixels + row * section.dsBm.bmWidthBytes + column * 3;
            blue += pixel[0] == 0xFF && pixel[1] == 0 && pixel[2] == 0;
        }
    EXPECT_EQ(256, blue);

    const win32::UniqueBitmap bitmap(LoadBitmapW(AddInModule(), MAKEINTRESOURCEW(101)));
    ASSERT_TRUE(bitmap);
    BITMAP device{};
    ASSERT_NE(0, GetObjectW(bitmap.Get(), sizeof device, &device));
    EXPECT_EQ(16, device.bmWidth);
    EXPECT_EQ(16, device.bmHeight);
}

// One node of a version block: key, value and children, in stored order.
struct VersionNode {
    std::wstring key;
    std::vector<BYTE> value;
    WORD type = 0;
    std::vector<VersionNode> children;
};

// Parses the node at `data` (length-prefixed, 32-bit aligned parts).
bool ParseVersionNode(const BYTE* data, DWORD size, VersionNode& node) {
    auto word = [&](DWORD at) {
        WORD value = 0;
        std::memcpy(&value, data + at, 2);
        return value;
    };
    if (size < 6) return false;
    const DWORD length = word(0);
    const DWORD valueLength = word(2);
    node.type = word(4);
    if (length > size || length < 6) return false;
    DWORD at = 6;
    while (at + 2 <= length && word(at) != 0) {
        node.key.push_back(static_cast<wchar_t>(word(at)));
        at += 2;
    }
    at = (at + 2 + 3) & ~3u;
    // Text values count characters, binary values bytes.
    const DWORD valueBytes = node.type == 1 ? valueLength * 2 : valueLength;
    if (at + valueBytes > length) return false;
    node.value.assign(data + at, data + at + valueBytes);
    at = (at + valueBytes + 3) & ~3u;
    while (at < length) {
        VersionNode child;
        if (!ParseVersionNode(data + at, length - at, child)) return false;
        const DWORD childLength = word(at);
        node.children.push_back(std::move(child));
        at = (at + childLength + 3) & ~3u;
    }
    return true;
}

std::wstring Text(const std::vector<BYTE>& value) {
    std::wstring text(value.size() / 2, L'\0');
    std::memcpy(text.data(), value.data(), text.size() * 2);
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

TEST(ResourcesTest, VersionFixedPart) {
    Bytes resource = ResourceBytes(RT_VERSION, MAKEINTRESOURCEW(1), kEnglishUs);
    VersionNode root;
    ASSERT_TRUE(ParseVersionNode(resource.data, resource.size, root));
    EXPECT_EQ(L"VS_VERSION_INFO", root.key);
    ASSERT_EQ(sizeof(VS_FIXEDFILEINFO), root.value.size());
    VS_FIXEDFILEINFO fixed{};
    std::memcpy(&fixed, root.value.data(), sizeof fixed);
    EXPECT_EQ(0xFEEF04BDu, fixed.dwSignature);
    EXPECT_EQ(MAKELONG(0, 1), fixed.dwFileVersionMS) << "1.0";
    EXPECT_EQ(MAKELONG(109, 0), fixed.dwFileVersionLS) << "0.109";
    EXPECT_EQ(MAKELONG(0, 1), fixed.dwProductVersionMS);
    EXPECT_EQ(MAKELONG(109, 0), fixed.dwProductVersionLS);
    EXPECT_EQ(0u, fixed.dwFileFlagsMask);
    EXPECT_EQ(0u, fixed.dwFileFlags);
    EXPECT_EQ(static_cast<DWORD>(VOS__WINDOWS32), fixed.dwFileOS);
    EXPECT_EQ(static_cast<DWORD>(VFT_DLL), fixed.dwFileType);
    EXPECT_EQ(0u, fixed.dwFileSubtype);
    EXPECT_EQ(0u, fixed.dwFileDateMS);
    EXPECT_EQ(0u, fixed.dwFileDateLS);
}

TEST(ResourcesTest, VersionTranslationThenTextsInOrder) {
    Bytes resource = ResourceBytes(RT_VERSION, MAKEINTRESOURCEW(1), kEnglishUs);
    VersionNode root;
    ASSERT_TRUE(ParseVersionNode(resource.data, resource.size, root));
    ASSERT_EQ(2u, root.children.size());

    const VersionNode& variables = root.children[0];
    EXPECT_EQ(L"VarFileInfo", variables.key);
    ASSERT_EQ(1u, variables.children.size());
    EXPECT_EQ(L"Translation", variables.children[0].key);
    const std::vector<BYTE> translation = {0x09, 0x04, 0xB0, 0x04};  // 0x0409, 1200
    EXPECT_EQ(translation, variables.children[0].value);

    const VersionNode& strings = root.children[1];
    EXPECT_EQ(L"StringFileInfo", strings.key);
    ASSERT_EQ(1u, strings.children.size());
    const VersionNode& table = strings.children[0];
    EXPECT_EQ(L"040904B0", table.key);
    const std::pair<std::wstring, std::wstring> expected[] = {
        {L"FileDescription", L"Brevon Add-In For PowerINSPECT"},
        {L"ProductName", L"Brevon"},
        {L"FileVersion", L"1.00.0109"},
        {L"ProductVersion", L"1.00.0109"},
        {L"InternalName", L"DI4300BrevonAddIn"},
        {L"OriginalFilename", L"DI4300BrevonAddIn.dll"},
        {L"OLESelfRegister", L""},
    };
    ASSERT_EQ(std::size(expected), table.children.size());
    for (size_t index = 0; index < std::size(expected); ++index) {
        EXPECT_EQ(expected[index].first, table.children[index].key);
        EXPECT_EQ(expected[index].second, Text(table.children[index].value))
            << expected[index].first;
    }

    // And as a client reads it from the file.
    const std::wstring path = AddInModulePath();
    DWORD ignored = 0;
    std::vector<BYTE> block(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(
        GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(
        VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\FileVersion", &value, &length));
    EXPECT_EQ(L"1.00.0109", std::wstring(static_cast<const wchar_t*>(value)));
    EXPECT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\OLESelfRegister", &value,
                               &length));
}

}  // namespace
}  // namespace brevon::test

// The message table of the add-in's events, in BrevonCheck.exe (the event source's message
// file), which Event Viewer formats each event with: every message of the catalogue is in it
// under its identifier, and FormatMessageW makes of it, with inserts, the text that the station
// check's watch makes of the same catalogue.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/MessageText.h"
#include "tests/wine/support/WindowsPath.h"

namespace brevon::test {
namespace {

// The check as the test program's second argument names it, loaded for its resources.
HMODULE CheckModule() {
    static const HMODULE module = [] {
        // The program's own arguments, without gtest's flags.
        std::vector<std::string> arguments;
        for (const std::string& argument : ::testing::internal::GetArgvs())
            if (argument.rfind("--gtest_", 0) != 0) arguments.push_back(argument);
        const std::string path = arguments.size() > 2 ? arguments[2] : std::string();
        return LoadLibraryExW(testing::WindowsPath(std::wstring(path.begin(), path.end())).c_str(),
                              nullptr, DONT_RESOLVE_DLL_REFERENCES);
    }();
    return module;
}

using catalogue::Message;
using catalogue::MessageInserts;

std::wstring FormattedByPlatform(Message message, const MessageInserts& inserts) {
    DWORD_PTR arguments[std::tuple_size_v<MessageInserts>];
    for (std::size_t at = 0; at < inserts.size(); ++at)
        arguments[at] = reinterpret_cast<DWORD_PTR>(inserts[at].c_str());
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY |
            FORMAT_MESSAGE_ALLOCATE_BUFFER,
        CheckModule(), static_cast<DWORD>(message), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
        reinterpret_cast<LPWSTR>(&text), 0, reinterpret_cast<va_list*>(arguments));
    if (!text) return L"(no message, error " + std::to_wstring(GetLastError()) + L")";
    std::wstring formatted(text, length);
    LocalFree(text);
    return formatted;
}

TEST(MessageTableTest, EveryMessageFormatsAsTheCheckFormatsIt) {
    ASSERT_NE(CheckModule(), nullptr) << "loading the check, error " << GetLastError();
    ASSERT_NE(FindResourceExW(CheckModule(), RT_MESSAGETABLE, MAKEINTRESOURCEW(1),
                              MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)),
              nullptr)
        << "the check's message table, error " << GetLastError();
    const MessageInserts inserts = {L"At a part change,",
                                    L"access denied",
                                    L"0x80070005",
                                    L"deleting the part-change file",
                                    L"addin/PartChange.cpp:50",
                                    L"C:\\Arm\\Armdata\\Brevon.txt",
                                    L"C:\\Arm\\Armdata",
                                    L"P100",
                                    L"C:\\Parts\\P100\\P100.pwi",
                                    L" 3 more like it."};
    for (const catalogue::CatalogueEntry& entry : catalogue::kCatalogue) {
        const std::wstring platform = FormattedByPlatform(entry.id, inserts);
        EXPECT_EQ(platform, catalogue::FormattedMessage(entry.id, inserts))
            << "message " << catalogue::EventId(entry.id);
        // Every insert is one of the ten: none is left as a marker.
        EXPECT_EQ(platform.find(L'%'), std::wstring::npos) << platform;
    }
}

TEST(MessageTableTest, EachTextSaysWhatHappenedAndWhatToDo) {
    const catalogue::SaysAndAdvice told = catalogue::SplitAdvice(
        catalogue::FormattedMessage(Message::kPartChangeFileNotDeleted,
                                    {L"At a part change,", L"access denied", L"0x80070005", L"",
                                     L"", L"C:\\A\\Brevon.txt", L"C:\\A", L"", L"", L""}));
    EXPECT_EQ(told.says,
              L"At a part change, the add-in read the part-change file but could not delete it: "
              L"access denied.");
    EXPECT_EQ(told.advice.rfind(L"Give the user who runs the host the right to delete files in "
                                L"C:\\A (folder Properties",
                                0),
              0u)
        << told.advice;
}

}  // namespace
}  // namespace brevon::test

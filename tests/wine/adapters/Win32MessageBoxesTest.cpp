// Real message boxes under a display, answered by the box answerer.
#include "platform/win32/Win32MessageBoxes.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/wine/support/BoxAnswerer.h"

namespace brevon::win32 {
namespace {

using brevon::testing::AnsweredBox;
using brevon::testing::BoxAnswerer;
using brevon::testing::BoxIcon;

struct BoxCase {
    const char* label;
    MessageIcon icon;
    BoxIcon shown;
};

class Win32MessageBoxesTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(Win32MessageBoxesTest, ShowsTextTitleIconAndOkOnly) {
    BoxAnswerer answerer;
    Win32MessageBoxes().Show(L"WARNING!\r\nANY PREVIOUSLY MADE ALIGNMENTS ARE INVALID!",
                             L"WARNING!", GetParam().icon);
    const std::vector<AnsweredBox> boxes = answerer.WaitFor(1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, L"WARNING!");
    EXPECT_EQ(boxes[0].text, L"WARNING!\r\nANY PREVIOUSLY MADE ALIGNMENTS ARE INVALID!");
    EXPECT_EQ(boxes[0].icon, GetParam().shown) << brevon::testing::NameOf(boxes[0].icon);
    EXPECT_EQ(boxes[0].buttons, std::vector<int>{IDOK});
    EXPECT_EQ(boxes[0].owner, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Icons, Win32MessageBoxesTest,
    ::testing::Values(BoxCase{"Information", MessageIcon::Information, BoxIcon::Information},
                      BoxCase{"Exclamation", MessageIcon::Exclamation, BoxIcon::Exclamation}),
    [](const ::testing::TestParamInfo<BoxCase>& test) { return test.param.label; });

TEST(Win32MessageBoxes, BelongsToTheActiveWindow) {
    const HWND window = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                        0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SetActiveWindow(window);
    ASSERT_EQ(GetActiveWindow(), window);
    BoxAnswerer answerer;
    Win32MessageBoxes().Show(L"text", L"Error", MessageIcon::Exclamation);
    const std::vector<AnsweredBox> boxes = answerer.WaitFor(1);
    DestroyWindow(window);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, window);
}

TEST(BoxAnswerer, ABoxThatNeverComesEndsTheWait) {
    BoxAnswerer answerer;
    const DWORD start = GetTickCount();
    EXPECT_TRUE(answerer.WaitFor(1, std::chrono::milliseconds(300)).empty());
    EXPECT_LT(GetTickCount() - start, 3000u);
}

TEST(BoxAnswerer, AnswersBoxesOfOtherThreadsOneByOne) {
    BoxAnswerer answerer;
    std::thread shower([] {
        MessageBoxW(nullptr, L"first", L"one", MB_YESNO | MB_ICONQUESTION);
        MessageBoxW(nullptr, L"second", L"two", MB_OK | MB_ICONHAND);
    });
    const std::vector<AnsweredBox> boxes = answerer.WaitFor(2);
    shower.join();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, L"one");
    EXPECT_EQ(boxes[0].icon, BoxIcon::Question);
    EXPECT_EQ(boxes[0].buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(boxes[1].text, L"second");
    EXPECT_EQ(boxes[1].icon, BoxIcon::Error);
}

}  // namespace
}  // namespace brevon::win32

// A failure that the add-in hands back as a status is also written to the debugger output,
// once, saying what failed, with which status, while doing what, raised where. The test
// process catches the line as a debugger would: OutputDebugString raises it as an exception
// that a vectored handler sees first.
#include <windows.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "AddInFixture.h"

namespace brevon::integration {
namespace {

constexpr DWORD kDebugPrint = 0x40010006;      // DBG_PRINTEXCEPTION_C: ANSI text
constexpr DWORD kDebugPrintWide = 0x4001000A;  // DBG_PRINTEXCEPTION_WIDE_C: wide text

std::mutex gLinesLock;
std::vector<std::wstring> gWideLines;
std::vector<std::wstring> gAnsiLines;

LONG CALLBACK CatchDebugOutput(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    if (record.NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
    const auto length = static_cast<std::size_t>(record.ExceptionInformation[0]);
    const std::lock_guard<std::mutex> lock(gLinesLock);
    if (record.ExceptionCode == kDebugPrintWide) {
        const auto* text = reinterpret_cast<const wchar_t*>(record.ExceptionInformation[1]);
        gWideLines.emplace_back(text, length > 0 ? length - 1 : 0);
    } else if (record.ExceptionCode == kDebugPrint) {
        const auto* text = reinterpret_cast<const char*>(record.ExceptionInformation[1]);
        gAnsiLines.emplace_back(text, text + (length > 0 ? length - 1 : 0));
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

class DebugOutputTest : public AddInFixture {
  protected:
    void SetUp() override {
        AddInFixture::SetUp();
        handler_ = AddVectoredExceptionHandler(1, CatchDebugOutput);
    }
    void TearDown() override {
        RemoveVectoredExceptionHandler(handler_);
        AddInFixture::TearDown();
    }

    // What the debugger was told. A platform that raises a wide line also raises its ANSI
    // copy, so the wide lines count when there are any.
    static std::vector<std::wstring> Lines() {
        const std::lock_guard<std::mutex> lock(gLinesLock);
        return gWideLines.empty() ? gAnsiLines : gWideLines;
    }
    static void ClearLines() {
        const std::lock_guard<std::mutex> lock(gLinesLock);
        gWideLines.clear();
        gAnsiLines.clear();
    }

  private:
    void* handler_ = nullptr;
};

TEST_F(DebugOutputTest, APartChangeThatFailsIsReportedOnceWithWhereItWasRaised) {
    ASSERT_EQ(Connect(), S_OK);
    ClearLines();
    // The line without its CR LF: the add-in fails the event and leaves the file.
    ASSERT_TRUE(World().NamePart("PART:P100"));
    faults::ExpectEventsAnswered(E_INVALIDARG);

    const std::wstring expected =
        L"DI4300BrevonAddIn: OnFileChanged failed with 0x80070057 while reading the part name, "
        L"raised at addin/PartChangeFile.cpp:";
    const std::vector<std::wstring> lines = Lines();
    ASSERT_EQ(lines.size(), Events().size());
    for (const std::wstring& line : lines) {
        EXPECT_EQ(line.rfind(expected, 0), 0u) << ::testing::PrintToString(line);
        EXPECT_EQ(line.back(), L'\n');
    }
    std::printf("debugger output: %ls", lines.empty() ? L"(none)\n" : lines.front().c_str());
    EXPECT_EQ(Disconnect(), S_OK);
}

// A named part that opens nothing is no failed call, but it is told, once, with the reason.
TEST_F(DebugOutputTest, APartThatOpensNothingIsToldOnce) {
    const struct {
        const char* content;
        const wchar_t* line;
    } rows[] = {
        {"PART:P999\r\n",
         L"DI4300BrevonAddIn: part P999 not opened: no document C:\\Parts\\P999\\P999.pwi\n"},
        {"PART:..\\P100\r\n",
         L"DI4300BrevonAddIn: part ..\\P100 not opened: its document leads out of the parts "
         L"directory: C:\\Parts\\..\\P100\\..\\P100.pwi\n"},
        {"PART:P\nQ\r\n",
         L"DI4300BrevonAddIn: part P?Q not opened: no document C:\\Parts\\P?Q\\P?Q.pwi\n"},
    };
    ASSERT_EQ(Connect(), S_OK);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.content);
        ClearLines();
        ASSERT_TRUE(World().NamePart(row.content));
        faults::ExpectEventsAnswered(S_OK);
        EXPECT_EQ(Lines(), std::vector<std::wstring>{row.line});
    }
    EXPECT_EQ(Disconnect(), S_OK);
}

TEST_F(DebugOutputTest, WhatSucceedsWritesNothing) {
    ASSERT_EQ(Connect(), S_OK);
    ASSERT_TRUE(World().NamePart("PART:P100\r\n"));
    faults::ExpectEventsAnswered(S_OK);
    EXPECT_EQ(Disconnect(), S_OK);
    EXPECT_TRUE(Lines().empty()) << Lines().front();
}

}  // namespace
}  // namespace brevon::integration

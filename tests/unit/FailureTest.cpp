#include <gtest/gtest.h>

#include <string>

#include "core/Failure.h"

namespace brevon {
namespace {

TEST(Failure, SaysItsStatusWhatWasBeingDoneAndWhereItWasRaised) {
    const struct {
        const char* what;
        Status status;
        const char* doing;  // nullptr: nobody said
        unsigned line;
        std::string text;
    } cases[] = {
        {"nobody said", kInvalidArgument, nullptr, 11,
         "0x80070057, raised at addin/PartChangeFile.cpp:11"},
        {"doing", static_cast<Status>(0x800A0046u), "deleting the part-change file", 7,
         "0x800A0046 while deleting the part-change file, raised at addin/PartChangeFile.cpp:7"},
        {"line zero", kOk, nullptr, 0, "0x00000000, raised at addin/PartChangeFile.cpp:0"},
        {"largest line", kUnexpected, nullptr, 4294967295u,
         "0x8000FFFF, raised at addin/PartChangeFile.cpp:4294967295"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Failure failure(c.status, SourcePlace{"addin/PartChangeFile.cpp", c.line});
        if (c.doing) failure.SetDoing(c.doing);
        EXPECT_EQ(failure.what(), c.text);
    }
}

TEST(Failure, KeepsTheInnermostWordsAndAnOverlongTextStaysTerminated) {
    try {
        Doing("the outer step", [] {
            Doing("the inner step", [] { Fail(kFail, SourcePlace{"x.cpp", 3}); });
        });
        FAIL() << "nothing thrown";
    } catch (const Failure& failure) {
        EXPECT_STREQ(failure.doing(), "the inner step");
    }
    const std::string longFile(600, 'f');
    const Failure failure(kFail, SourcePlace{longFile.c_str(), 1});
    const std::string text = failure.what();
    EXPECT_EQ(text.rfind("0x80004005, raised at ffff", 0), 0u);
    EXPECT_LT(text.size(), 256u);
}

}  // namespace
}  // namespace brevon

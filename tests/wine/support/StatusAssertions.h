#pragma once
// Status codes in assertions, printed as "0x80070057" on both sides when they differ:
//   EXPECT_HR(E_POINTER, object->get_sBvnPath(nullptr));
//   EXPECT_HR(kPermissionDenied, StatusOf([&] { fileSystem->RemoveFile(path); }));
// Every assertion on an HRESULT goes through these, never through a bare EXPECT_EQ, which
// would print a decimal number.
#include <gtest/gtest.h>

#include <ostream>

#include "core/Failure.h"
#include "tests/wine/support/HexStatus.h"

namespace brevon::testing {

struct StatusCode {
    long value;
    friend bool operator==(StatusCode, StatusCode) = default;
};

inline void PrintTo(StatusCode status, std::ostream* out) {
    *out << HexStatus(status.value);
}

// What a call of ours fails with: the status of the brevon::Failure it throws, S_OK when it
// returns. Any other exception goes on to the test.
template <typename Call>
long StatusOf(Call&& call) {
    try {
        call();
        return kOk;
    } catch (const Failure& failure) {
        return failure.status();
    }
}

}  // namespace brevon::testing

// Braces, so that a value of another type than a status (a DWORD, a count) does not compile.
#define EXPECT_HR(expected, actual) \
    EXPECT_EQ(::brevon::testing::StatusCode{expected}, ::brevon::testing::StatusCode{actual})
#define ASSERT_HR(expected, actual) \
    ASSERT_EQ(::brevon::testing::StatusCode{expected}, ::brevon::testing::StatusCode{actual})

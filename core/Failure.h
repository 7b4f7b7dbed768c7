#pragma once
// A failed call on an outside object, carried as its status code (an HRESULT) until a
// boundary turns it back into a return value. It keeps where it was raised and, once a caller
// has said so, what was being done, so that a report can tell more than the status.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>

#include "core/Digits.h"

#if __has_include(<source_location>)
#include <source_location>
#endif

namespace brevon {

using Status = std::int32_t;

inline constexpr Status kOk = 0;
inline constexpr Status kUnexpected = static_cast<Status>(0x8000FFFFu);       // E_UNEXPECTED
inline constexpr Status kFail = static_cast<Status>(0x80004005u);             // E_FAIL
inline constexpr Status kOutOfMemory = static_cast<Status>(0x8007000Eu);      // E_OUTOFMEMORY
inline constexpr Status kInvalidArgument = static_cast<Status>(0x80070057u);  // E_INVALIDARG
inline constexpr Status kNotImplemented = static_cast<Status>(0x80004001u);   // E_NOTIMPL
// The scripting runtime's "Object variable not set" (error 91).
inline constexpr Status kObjectNotSet = static_cast<Status>(0x800A005Bu);

// Where in our source a failure was raised. Compilers without std::source_location (clang
// before 15 with this standard library) still offer the builtins it is made of.
struct SourcePlace {
#if defined(__cpp_lib_source_location)
    static constexpr SourcePlace Here(
        std::source_location place = std::source_location::current()) noexcept {
        return {place.file_name(), place.line()};
    }
#else
    static constexpr SourcePlace Here(const char* file = __builtin_FILE(),
                                      unsigned line = __builtin_LINE()) noexcept {
        return {file, line};
    }
#endif
    const char* file = "";
    unsigned line = 0;
};

class Failure : public std::exception {
  public:
    explicit Failure(Status status, SourcePlace raisedAt = SourcePlace::Here()) noexcept
        : status_(status), raisedAt_(raisedAt) {
        Describe();
    }

    Status status() const noexcept { return status_; }
    const SourcePlace& raisedAt() const noexcept { return raisedAt_; }
    // What the add-in was doing, in a few words ("reading the part-change file"); empty
    // until a caller has said. The innermost caller's words are kept.
    const char* doing() const noexcept { return doing_; }
    void SetDoing(const char* doing) noexcept {
        if (*doing_ == '\0' && doing) {
            doing_ = doing;
            Describe();
        }
    }
    // "0x80070005 while reading the part-change file, raised at addin/PartChange.cpp:40"
    const char* what() const noexcept override { return text_; }

  private:
    void Describe() noexcept {
        std::size_t used = 0;
        const auto add = [&](const char* text) {
            while (*text && used + 1 < sizeof text_) text_[used++] = *text++;
        };
        add(HexDigits(static_cast<std::uint32_t>(status_)).text);
        if (*doing_) {
            add(" while ");
            add(doing_);
        }
        add(", raised at ");
        add(raisedAt_.file);
        add(":");
        add(DecimalDigits(raisedAt_.line).Text());
        text_[used] = '\0';
    }

    Status status_;
    SourcePlace raisedAt_;
    const char* doing_ = "";
    char text_[256] = {};
};

[[noreturn]] inline void Fail(Status status, SourcePlace raisedAt = SourcePlace::Here()) {
    throw Failure(status, raisedAt);
}

// Throws at once when `status` is a failure (negative, as HRESULTs are).
inline void Check(Status status, SourcePlace raisedAt = SourcePlace::Here()) {
    if (status < 0) Fail(status, raisedAt);
}

// Runs `body`; a failure escaping it learns what was being done (`doing` must be a literal).
template <typename Body>
decltype(auto) Doing(const char* doing, Body&& body) {
    try {
        return body();
    } catch (Failure& failure) {
        failure.SetDoing(doing);
        throw;
    }
}

// What escaped, as a boundary reports it: the status code a COM method returns for it and
// the words that describe it. A failure keeps its status and says all of itself (its what());
// running out of memory is E_OUTOFMEMORY, any other standard exception E_FAIL with its own
// text, anything else E_UNEXPECTED. The text lives as long as the exception being handled.
struct Escaped {
    Status status;
    const char* text;
    bool isFailure;
};

inline Escaped WhatEscaped() noexcept {
    try {
        throw;
    } catch (const Failure& failure) {
        return {failure.status(), failure.what(), true};
    } catch (const std::bad_alloc&) {
        return {kOutOfMemory, "out of memory", false};
    } catch (const std::exception& exception) {
        return {kFail, exception.what(), false};
    } catch (...) {
        return {kUnexpected, "an exception of no standard kind", false};
    }
}

// The status code a COM method returns for whatever escaped (see WhatEscaped).
inline Status StatusOfCurrentException() noexcept {
    return WhatEscaped().status;
}

}  // namespace brevon

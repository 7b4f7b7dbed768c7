#pragma once
// A failed call on an outside object, carried as its status code (an HRESULT) until
// the COM boundary turns it back into a return value.
#include <cstdint>
#include <exception>
#include <memory>

namespace brevon {

using Status = std::int32_t;

inline constexpr Status kOk = 0;
inline constexpr Status kUnexpected = static_cast<Status>(0x8000FFFFu);       // E_UNEXPECTED
inline constexpr Status kOutOfMemory = static_cast<Status>(0x8007000Eu);      // E_OUTOFMEMORY
inline constexpr Status kInvalidArgument = static_cast<Status>(0x80070057u);  // E_INVALIDARG
inline constexpr Status kNotImplemented = static_cast<Status>(0x80004001u);   // E_NOTIMPL
// The scripting runtime's "Object variable not set" (error 91).
inline constexpr Status kObjectNotSet = static_cast<Status>(0x800A005Bu);

class Failure : public std::exception {
  public:
    explicit Failure(Status status) noexcept : status_(status) {}
    Status status() const noexcept { return status_; }
    const char* what() const noexcept override { return "call failed with a status code"; }

  private:
    Status status_;
};

[[noreturn]] inline void Fail(Status status) {
    throw Failure(status);
}

// Throws at once when `status` is a failure (negative, as HRESULTs are).
inline void Check(Status status) {
    if (status < 0) Fail(status);
}

// A reference member that holds nothing fails like the platform's "object variable not set".
template <typename Pointer>
auto& Require(const Pointer& reference) {
    if (!reference) Fail(kObjectNotSet);
    return *reference;
}

// Message boxes and the dialog pump messages, so a nested event or a disconnect may replace
// or release a member meanwhile: each use takes the member as it is now and keeps it alive
// for that one call only.
template <typename Object>
std::shared_ptr<Object> Held(const std::shared_ptr<Object>& member) {
    Require(member);
    return member;
}

// Maps whatever escaped to the status code a COM method returns.
inline Status StatusOfCurrentException() noexcept {
    try {
        throw;
    } catch (const Failure& failure) {
        return failure.status();
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (...) {
        return kUnexpected;
    }
}

}  // namespace brevon

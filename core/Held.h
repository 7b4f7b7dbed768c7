#pragma once
// Using a reference member that holds nothing fails with a status, never crashes.
#include <memory>

#include "core/Failure.h"

namespace brevon {

// A reference member that holds nothing fails like the platform's "object variable not set".
template <typename Pointer>
auto& Require(const Pointer& reference, SourcePlace raisedAt = SourcePlace::Here()) {
    if (!reference) Fail(kObjectNotSet, raisedAt);
    return *reference;
}

// Message boxes and the dialog pump messages, so a nested event or a disconnect may replace
// or release a member meanwhile: each use takes the member as it is now and keeps it alive
// for that one call only.
template <typename Object>
std::shared_ptr<Object> Held(const std::shared_ptr<Object>& member,
                             SourcePlace raisedAt = SourcePlace::Here()) {
    Require(member, raisedAt);
    return member;
}

}  // namespace brevon

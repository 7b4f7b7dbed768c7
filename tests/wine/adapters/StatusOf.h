#pragma once
// The status that a call fails with (kOk when it does not), shown in hex in test messages.
#include <cstdint>
#include <ostream>

#include "core/Failure.h"

namespace brevon::testing {

struct HexStatus {
    Status value;
    bool operator==(const HexStatus&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const HexStatus& status) {
    return out << "0x" << std::hex << static_cast<std::uint32_t>(status.value) << std::dec;
}

inline HexStatus Hex(long status) {
    return HexStatus{static_cast<Status>(status)};
}

template <typename Call>
HexStatus StatusOf(Call&& call) {
    try {
        call();
        return HexStatus{kOk};
    } catch (const Failure& failure) {
        return HexStatus{failure.status()};
    }
}

}  // namespace brevon::testing

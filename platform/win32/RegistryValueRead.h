#pragma once
// One registry value read whole into a buffer, through RegQueryValueExW or RegQueryValueExA.
#include <windows.h>

#include <vector>

namespace brevon::win32 {

struct RegistryValueRead {
    LSTATUS status = ERROR_SUCCESS;
    DWORD type = REG_NONE;
    // In bytes, as the last read reported it: the value's size, which may exceed the buffer
    // when the read failed.
    DWORD size = 0;
};

// `query(data, &size, &type)` is one RegQueryValueEx call into `buffer` as it stands (data is
// null for an empty buffer, which only asks for the size). While the value does not fit, the
// buffer grows to the size the value now asks for, filled with `fill`, and the call is made
// again: the value may grow meanwhile, so at most eight more times.
template <typename Char, typename Query>
RegistryValueRead ReadRegistryValueInto(std::vector<Char>& buffer, Char fill, Query query) {
    RegistryValueRead read;
    for (int attempt = 0; attempt <= 8; ++attempt) {
        const auto room = static_cast<DWORD>(buffer.size() * sizeof(Char));
        read.size = room;
        read.type = REG_NONE;
        read.status = query(buffer.empty() ? nullptr : reinterpret_cast<BYTE*>(buffer.data()),
                            &read.size, &read.type);
        const bool fits = read.status == ERROR_SUCCESS && read.size <= room;
        if (fits || (read.status != ERROR_MORE_DATA && read.status != ERROR_SUCCESS)) break;
        if (attempt == 8) {
            if (read.status == ERROR_SUCCESS) read.status = ERROR_MORE_DATA;
            break;
        }
        buffer.assign((read.size + sizeof(Char) - 1) / sizeof(Char), fill);
    }
    return read;
}

}  // namespace brevon::win32

#pragma once
// The one place where a failure inside a COM method becomes its status code: no exception
// leaves a COM call.
#include <windows.h>

#include "core/Failure.h"

namespace brevon::component {

template <typename Body>
HRESULT ComBoundary(Body&& body) noexcept {
    try {
        body();
        return S_OK;
    } catch (...) {
        return StatusOfCurrentException();
    }
}

}  // namespace brevon::component

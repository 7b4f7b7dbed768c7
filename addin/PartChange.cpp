#include "addin/cBrevon.h"
#include "platform/Failure.h"

namespace brevon {

void cBrevon::FW_OnFileChanged(std::int32_t) { Fail(kNotImplemented); }

}  // namespace brevon

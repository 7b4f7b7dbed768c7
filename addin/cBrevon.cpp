#include "addin/cBrevon.h"

#include "platform/Failure.h"

namespace brevon {

cBrevon::cBrevon(Ports ports) : ports_(ports) {}
cBrevon::~cBrevon() = default;

bool cBrevon::IPowerSolutionAddIn_OnConnect(AddInManager&, bool, std::int32_t) {
    Fail(kNotImplemented);
}
void cBrevon::IPowerSolutionAddIn_OnDisconnect(bool) { Fail(kNotImplemented); }
void cBrevon::IPowerSolutionAddIn_OnResetUserInterface() {}

}  // namespace brevon

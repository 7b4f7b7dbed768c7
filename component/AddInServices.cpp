#include "component/AddInServices.h"

#include "component/Module.h"

namespace brevon::component {

AddInServices::AddInServices(IUnknown& addInObject)
    : diagnostics_(&events_),
      dialog_(settings_, ModuleFolder(), ModuleInstance()),
      fileSystems_(&events_),
      watchers_(addInObject, &events_),
      addIn_(cBrevon::Ports{boxes_, registry_, settings_, dialog_, fileSystems_, watchers_,
                            PlatformFullPaths(), diagnostics_}) {
    events_.SetPartChangeFile(&addIn_.sBvnPath);
}

}  // namespace brevon::component

#include "component/AddInServices.h"

#include "component/Module.h"

namespace brevon::component {

AddInServices::AddInServices(IUnknown& addInObject)
    : dialog_(settings_, ModuleFolder(), ModuleInstance()),
      watchers_(addInObject),
      addIn_(cBrevon::Ports{boxes_, registry_, settings_, dialog_, fileSystems_, watchers_}) {}

}  // namespace brevon::component

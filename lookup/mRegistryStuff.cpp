#include "lookup/mRegistryStuff.h"

namespace brevon::mRegistryStuff {

std::wstring GetBvnPath(Registry&, MessageBoxes&) { return {}; }

}  // namespace brevon::mRegistryStuff

#pragma once
// Where loading DI4300BrevonAddIn.dll and creating cBrevon spends its time, each step beside
// the same step for the empty server of ours: mapping the file (no imports, no entry point),
// the relocations when the module cannot have its preferred base, the rest of the load (its
// imports, thread-local storage callbacks, the runtime's start-up with the static initialisers,
// DllMain), and creating the object in the loaded module; then what each module brings to
// those steps (image, relocations, imports, callbacks, resources). Both classes must be
// registered in the prefix.
#include <windows.h>

#include "tools/bench/Table.h"

namespace brevon::bench {

void AddStartUpRows(Table& table, const CLSID& addInClass, REFIID addInInterface, int loads);

}  // namespace brevon::bench

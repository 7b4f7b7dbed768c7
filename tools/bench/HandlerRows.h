#pragma once
// In this process, without COM between the host and the add-in: one run of FW_OnFileChanged
// that opens a part document, for the scripting object and for our own object, each against
// the bare calls that such a run makes on it; and the scripting object's calls by member name
// against the same calls through its vtable, which is how the adapter makes them.
#include "tools/bench/Table.h"

namespace brevon::bench {

void AddHandlerRows(Table& table, int runs);

}  // namespace brevon::bench

#pragma once
// The real DI4300BrevonAddIn.dll in this process, driven as the host drives it, with the
// stand-in host and watcher: a part change from the arm simulator's write to the host's Open,
// beside the watcher's own delay from the write to the event; OnConnect without the dialog,
// against the bare calls it makes; loading the module and creating its object, against an
// empty server of ours; and what connecting adds to the process. The add-in and the stand-ins
// must be registered in the prefix, and the thread must be in a single-threaded apartment.
#include <string>

#include "tools/bench/Table.h"

namespace brevon::bench {

struct AddInRuns {
    int changes = 1000;
    int connects = 200;
    int loads = 100;
    int cycles = 10;
};

inline constexpr char kScriptingObject[] = "scripting object";
inline constexpr char kOwnObject[] = "own object";

// `object` (one of the two above) names the file-system object that the add-in gets in this prefix,
// in the rows' names. Part changes and connects always; loads and the footprint when `all`.
void AddAddInRows(Table& table, const AddInRuns& runs, const std::string& object, bool all);

}  // namespace brevon::bench

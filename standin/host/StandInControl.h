#pragma once
// How tests and the demo host read and steer the stand-in host (StandInHost.dll) and the
// stand-in file watcher (PWIToolBox.dll). Link brevon_standin_host_idl.
//
// Create the add-in manager by CLSID_StandInAddInManager; the one object offers
// IAddInManager (for the add-in) and IStandInHost (for the test). Each manager is a host of
// its own: its application, documents and log. The file watcher records its calls in the
// log of the newest manager alive.
//
// Log lines, one per call, in the order made (a failed call ends in " failed 0x8XXXXXXX"):
//   SetLauncherBitmap(0x6A000000, addIn, VT_I2 101, 7)   module handle in hex; addIn when
//                                                         the object offers
//                                                         IPowerSolutionAddIn, object when
//                                                         not, nothing for null; the bitmap
//                                                         id as type and value
//   GetApplication()
//   AddLauncher("Brevon\r\nLaunches Brevon Add-In", "Brevon", 0, 7)   texts exactly as passed
//   CreateFileWatcher()
//   Watch("C:\Armdata\Brevon.txt", 0)
//   ActiveDocument
//   Name
//   Documents
//   Open("C:\Ruza\Parts\\P1\P1.pwi", missing, missing, missing)   optional ones left out
//   RunCommand(35010)
// FailNext takes the member names of these lines (the text before "(" or the whole line).
// The observer is told each line as it is recorded, and each event the watcher fires to a
// sink as "OnFileChanged(3) -> 0x00000000" (with what the sink answered).
#include <windows.h>

#include <oleauto.h>

#include <string>
#include <vector>

#include "standin/host/StandInExports.h"
#include "standin/host/StandInHost.h"
#include "standin/toolbox/ChangeTypes.h"

namespace standin {

// Every recorded line, in order; empty when the host cannot be read.
inline std::vector<std::wstring> ReadLog(IStandInHost& host) {
    std::vector<std::wstring> lines;
    LONG count = 0;
    if (FAILED(host.get_CallCount(&count))) return lines;
    for (LONG i = 0; i < count; ++i) {
        BSTR line = nullptr;
        if (FAILED(host.get_Call(i, &line))) break;
        lines.emplace_back(line ? line : L"", line ? SysStringLen(line) : 0);
        SysFreeString(line);
    }
    return lines;
}

inline LONG OutstandingReferences(IStandInHost& host, StandInObject which) {
    LONG count = -1;
    return SUCCEEDED(host.get_OutstandingReferences(which, &count)) ? count : -1;
}

}  // namespace standin

#pragma once
// How tests and the demo host read and steer the stand-in host (StandInHost.dll) and the
// stand-in file watcher (PWIToolBox.dll). Link brevon_standin_host_idl (and
// brevon_standin_toolbox_idl for the watcher's identifiers); register both DLLs in the prefix.
//
// Create the add-in manager by CLSID_StandInAddInManager; the one object offers
// IAddInManager (hand it to the add-in) and IStandInHost (keep it for the test). Each manager
// is a host of its own: its application, documents and log, alive while any of its objects
// is referenced. The file watcher records its calls in the log of the newest manager alive.
//
// Log lines, one per call, in the order made; a call made to fail ends in " failed 0x8XXXXXXX":
//   SetLauncherBitmap(0x6A000000, addIn, VT_I2 101, 7)   module handle as 0x%08lX; addIn when
//                                           the object offers IPowerSolutionAddIn, object when
//                                           not, nothing for null (it is not kept); the
//                                           bitmap id as its type and value
//   GetApplication()
//   AddLauncher("Brevon\r\nLaunches Brevon Add-In", "Brevon", 0, 7)   texts exactly as
//                                           passed, a real carriage return and line feed
//   CreateFileWatcher()                     a watcher is created (CoCreateInstance)
//   Watch("C:\Armdata\Brevon.txt", 0)
//   ActiveDocument                          property get on the application
//   Name                                    property get on a document
//   Documents                               property get on the application
//   Open("C:\Ruza\Parts\\P1\P1.pwi", missing, missing, missing)   each optional argument
//                                           "missing" when left out, else as "VT_I4 2"
//   RunCommand(35010)
//
// IStandInHost:
//   CallCount, Call(i)         the lines (ReadLog below gives them all); Log: all, each ended
//                              by "\n"; ClearLog empties the log (nothing else).
//   SetActiveDocument(name)    makes the document named so active (opened under that name if
//                              it is not open); "" or null: no document active.
//   ActiveDocumentName         the active document's Name, "" when none.
//   NoDocumentAsEmpty          false (default): no active document reads VT_DISPATCH null;
//                              true: VT_EMPTY.
//   FailNext(member, status, skip)   the member's call after the next `skip` ones fails with
//                              `status` (a failure code), once; the member is the name at the
//                              start of its line: AddLauncher, SetLauncherBitmap,
//                              GetApplication, ActiveDocument, Documents, Open, Name,
//                              RunCommand, CreateFileWatcher, Watch. Anything else, a success
//                              status or a negative skip: E_INVALIDARG.
//   SetObserver(observer)      told OnCall(line) of each line as it is recorded (before the
//                              call returns) and OnEvent("OnFileChanged(3) -> 0x00000000") of
//                              each event the watcher fires to a sink, with the sink's answer;
//                              null ends it. The host holds one reference on it.
//   OutstandingReferences(which)  references held from outside on: the manager (yours
//                              included: IAddInManager and IStandInHost count alike), the
//                              application, the document collection, all documents together,
//                              all live watchers together (their connection points count on
//                              the watcher), the sinks advised on live watchers.
//   EventsFired, LastEventStatus  OnFileChanged calls made on sinks since PWIToolBox.dll was
//                              loaded, and what the last one returned.
//   FailCall(calls, k, status)  a fault sweep over one group of calls (StandInCallsOfHost:
//                              this host's manager, application, document collection and
//                              documents; StandInCallsOfWatchers: the watchers of
//                              PWIToolBox.dll, their connection points and their creation):
//                              counting starts again and the k-th call fails with `status`,
//                              once; k = 0 fails none. Every method a client calls counts,
//                              QueryInterface and the IDispatch ones too, an Invoke once (not
//                              its member); AddRef and Release never. The failed call answers
//                              the status itself (Invoke too), runs nothing, logs nothing.
//   CallsCounted(calls), FailedCallStatus(calls), FailedCall(calls)   calls counted since
//                              FailCall (a sweep is past the end when this is below k), what
//                              the failed call answered (S_OK until it came), and its name,
//                              "Application.GetIDsOfNames(RunCommand)" ("" until it came).
//                              PWIToolBox.dll's own control has the same for the watchers:
//                              StandInWatcherFailCall, StandInWatcherCallFaults.
// Through IDispatch, a call made to fail answers DISP_E_EXCEPTION with the status in
// EXCEPINFO::scode, as members of a dual interface do.
#include <windows.h>

#include <oleauto.h>

#include <string>
#include <vector>

#include "platform/win32/com/Dispatch.h"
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
        brevon::win32::Bstr line;
        if (FAILED(host.get_Call(i, line.Put()))) break;
        lines.emplace_back(line ? line.Get() : L"", SysStringLen(line.Get()));
    }
    return lines;
}

inline LONG OutstandingReferences(IStandInHost& host, StandInObject which) {
    LONG count = -1;
    return SUCCEEDED(host.get_OutstandingReferences(which, &count)) ? count : -1;
}

}  // namespace standin

#pragma once
// Where a failure becomes a status code: every COM method, event sink, window procedure and
// export of ours runs its body through `Boundary`, so that no exception leaves it and each
// failure is reported once, to the debugger output, with its origin.
#include <windows.h>

#include <initializer_list>

#include "core/Failure.h"
#include "platform/win32/com/EventLog.h"

namespace brevon::win32 {

// Writes one line to the debugger output:
//   "DI4300BrevonAddIn: OnFileChanged failed with 0x80070005 while reading the part-change
//    file, raised at addin/PartChange.cpp:40"
// `operation` names the boundary. The same failure also becomes an event of `events` (of the
// module's own, when null): see EventLog.h.
void ReportFailure(const wchar_t* operation, HRESULT status, const char* detail,
                   EventLog* events = nullptr) noexcept;

// Writes one line to the debugger output that is no failure: the module's name, ": ", then
// `pieces` one after the other, each control character in them shown as "?", so that the
// line stays one line. Cut short past 1023 characters. `written`, when given, is then handed
// the line as it was written.
void ReportNote(std::initializer_list<const wchar_t*> pieces,
                void (*written)(const wchar_t* line, void* context) = nullptr,
                void* context = nullptr) noexcept;

// The status of the exception being handled, reported: a failure keeps its status,
// std::bad_alloc is E_OUTOFMEMORY, another std::exception E_FAIL, anything else E_UNEXPECTED.
HRESULT ReportedStatusOfCurrentException(const wchar_t* operation,
                                          EventLog* events = nullptr) noexcept;

template <typename Body>
HRESULT Boundary(const wchar_t* operation, Body&& body, EventLog* events = nullptr) noexcept {
    try {
        body();
        return S_OK;
    } catch (...) {
        return ReportedStatusOfCurrentException(operation, events);
    }
}

}  // namespace brevon::win32

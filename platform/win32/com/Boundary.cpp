#include "platform/win32/com/Boundary.h"

#include <cstdint>

#include "core/Digits.h"
#include "platform/win32/com/TextInPlace.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace brevon::win32 {

namespace {

// A line built in place.
using ReportLine = TextInPlace<1024>;

// The module's file name without folder and extension: the component that failed.
void AddModuleName(ReportLine& line) noexcept {
    wchar_t path[MAX_PATH] = {};
    const DWORD length =
        GetModuleFileNameW(reinterpret_cast<HMODULE>(&__ImageBase), path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        line.Add(L"module");
        return;
    }
    wchar_t* name = path;
    for (wchar_t* at = path; *at; ++at)
        if (*at == L'\\' || *at == L'/') name = at + 1;
    for (wchar_t* at = name; *at; ++at)
        if (*at == L'.') *at = L'\0';
    line.Add(name);
}

ReportLine Begin(const wchar_t* operation) noexcept {
    ReportLine line;
    AddModuleName(line);
    line.Add(L": ").Add(operation).Add(L" failed with ");
    return line;
}

void Write(ReportLine& line) noexcept {
    line.Add(L"\n");
    OutputDebugStringW(line.Text());
}

}  // namespace

void ReportFailure(const wchar_t* operation, HRESULT status, const char* detail,
                   EventLog* events) noexcept {
    ReportLine line = Begin(operation);
    line.Add(HexDigits(static_cast<std::uint32_t>(status)).text);
    if (detail && *detail) line.Add(L": ").Add(detail);
    Write(line);
    WriteFailureEvent(events,
                      {operation, static_cast<std::uint32_t>(status), nullptr, detail, nullptr, 0},
                      line.Text());
}

void ReportNote(std::initializer_list<const wchar_t*> pieces,
                void (*written)(const wchar_t* line, void* context), void* context) noexcept {
    ReportLine line;
    AddModuleName(line);
    line.Add(L": ");
    for (const wchar_t* piece : pieces) line.AddShown(piece);
    Write(line);
    if (written) written(line.Text(), context);
}

HRESULT ReportedStatusOfCurrentException(const wchar_t* operation, EventLog* events) noexcept {
    const Escaped escaped = WhatEscaped();
    if (escaped.isFailure) {
        // It says its status, what was being done and where it was raised itself.
        ReportLine line = Begin(operation);
        line.Add(escaped.text);
        Write(line);
        try {
            throw;
        } catch (const Failure& failure) {
            WriteFailureEvent(
                events,
                {operation, static_cast<std::uint32_t>(failure.status()), failure.doing(), nullptr,
                 failure.raisedAt().file, failure.raisedAt().line},
                line.Text());
        } catch (...) {
            // WhatEscaped said it is one.
        }
    } else {
        ReportFailure(operation, escaped.status, escaped.text, events);
    }
    return escaped.status;
}

}  // namespace brevon::win32

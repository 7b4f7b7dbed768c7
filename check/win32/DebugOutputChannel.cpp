#include "check/win32/DebugOutputChannel.h"

#include <cstring>

#include "platform/win32/CodePageText.h"

namespace brevon::check {

namespace {

// The buffer's size: the writer's process id, then the text with its terminating zero.
constexpr DWORD kBufferSize = 4096;

}  // namespace

DebugOutputChannel::DebugOutputChannel() {
    bufferReady_.Reset(CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY"));
    // Only one reader at a time: an event that exists already belongs to another reader.
    const bool first = bufferReady_ && GetLastError() != ERROR_ALREADY_EXISTS;
    dataReady_.Reset(CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY"));
    mapping_.Reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBufferSize,
                                      L"DBWIN_BUFFER"));
    if (mapping_) view_.Reset(MapViewOfFile(mapping_.Get(), FILE_MAP_READ, 0, 0, 0));
    open_ = first && dataReady_ && view_;
    if (!open_) {
        view_.Reset();
        mapping_.Reset();
        dataReady_.Reset();
        bufferReady_.Reset();
        return;
    }
    // The first writer may go ahead.
    SetEvent(bufferReady_.Get());
}

DebugOutputChannel::~DebugOutputChannel() = default;

std::vector<DebugOutputLine> DebugOutputChannel::Take() {
    const auto* buffer = static_cast<const char*>(view_.Get());
    DWORD process = 0;
    std::memcpy(&process, buffer, sizeof process);
    const char* text = buffer + sizeof process;
    const std::string message(text, strnlen(text, kBufferSize - sizeof process));
    SetEvent(bufferReady_.Get());

    // The platform hands the text over in the writer's ANSI code page.
    const std::wstring wide = win32::TextOfAnsiBytes(message);
    std::vector<DebugOutputLine> lines;
    std::size_t start = 0;
    while (start < wide.size()) {
        std::size_t end = wide.find(L'\n', start);
        if (end == std::wstring::npos) end = wide.size();
        std::wstring line = wide.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        if (!line.empty()) lines.push_back({process, std::move(line)});
        start = end + 1;
    }
    return lines;
}

}  // namespace brevon::check

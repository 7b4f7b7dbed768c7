#include "DebugOutputCapture.h"

#include <chrono>
#include <cstring>

namespace brevon::testing {
namespace {

constexpr DWORD kBufferSize = 4096;
// Written by TakeLines to learn that everything before it has been read.
constexpr char kMarker[] = "brevon-debug-output-capture-marker";

}  // namespace

DebugOutputCapture::DebugOutputCapture() {
    bufferReady_ = CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY");
    const bool firstListener = bufferReady_ && GetLastError() != ERROR_ALREADY_EXISTS;
    dataReady_ = CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY");
    mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBufferSize,
                                  L"DBWIN_BUFFER");
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (mapping_) view_ = static_cast<const char*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0));
    listening_ = firstListener && dataReady_ && stop_ && view_;
    if (listening_) listener_ = std::thread([this] { Listen(); });
}

DebugOutputCapture::~DebugOutputCapture() {
    if (listener_.joinable()) {
        SetEvent(stop_);
        listener_.join();
    }
    if (view_) UnmapViewOfFile(view_);
    for (HANDLE handle : {bufferReady_, dataReady_, mapping_, stop_}) {
        if (handle) CloseHandle(handle);
    }
}

void DebugOutputCapture::Listen() {
    const HANDLE woken[] = {stop_, dataReady_};
    for (;;) {
        SetEvent(bufferReady_);
        if (WaitForMultipleObjects(2, woken, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return;
        DWORD process = 0;
        std::memcpy(&process, view_, sizeof process);
        if (process != GetCurrentProcessId()) continue;
        const char* text = view_ + sizeof process;
        const std::string piece(text, strnlen(text, kBufferSize - sizeof process));
        const std::lock_guard guard(lock_);
        pending_ += piece;
        for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            std::string line = pending_.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines_.push_back(std::move(line));
            pending_.erase(0, end + 1);
        }
    }
}

std::vector<std::string> DebugOutputCapture::TakeLines() {
    if (!listening_) return {};
    OutputDebugStringA((std::string(kMarker) + "\n").c_str());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        {
            const std::lock_guard guard(lock_);
            for (std::size_t i = 0; i < lines_.size(); ++i) {
                if (lines_[i] != kMarker) continue;
                std::vector<std::string> taken(lines_.begin(),
                                               lines_.begin() + static_cast<std::ptrdiff_t>(i));
                lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                return taken;
            }
        }
        if (std::chrono::steady_clock::now() > end) return {"<the capture saw no marker>"};
        Sleep(5);
    }
}

}  // namespace brevon::testing

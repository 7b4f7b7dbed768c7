#include "DebugOutputCapture.h"

#include <chrono>

namespace brevon::testing {
namespace {

// Written by TakeLines to learn that everything before it has been read.
constexpr char kMarker[] = "brevon-debug-output-capture-marker";

}  // namespace

DebugOutputCapture::DebugOutputCapture() : stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (channel_.Open() && stop_) listener_ = std::thread([this] { Listen(); });
}

DebugOutputCapture::~DebugOutputCapture() {
    if (listener_.joinable()) {
        SetEvent(stop_.Get());
        listener_.join();
    }
}

void DebugOutputCapture::Listen() {
    const HANDLE woken[] = {stop_.Get(), channel_.DataReady()};
    for (;;) {
        if (WaitForMultipleObjects(2, woken, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return;
        for (const check::DebugOutputLine& line : channel_.Take()) {
            if (line.process != GetCurrentProcessId()) continue;
            // Our lines are ASCII.
            std::string text;
            for (const wchar_t character : line.text) text += static_cast<char>(character);
            const std::lock_guard guard(lock_);
            lines_.push_back(std::move(text));
        }
    }
}

std::vector<std::string> DebugOutputCapture::TakeLines() {
    if (!Listening()) return {};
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

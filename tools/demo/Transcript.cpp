#include "tools/demo/Transcript.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace brevon::demo {
namespace {

const wchar_t* NameOf(Source source) {
    switch (source) {
        case Source::Demo:
            return L"demo";
        case Source::Arm:
            return L"arm";
        case Source::Host:
            return L"host";
        case Source::Watcher:
            return L"watcher";
        case Source::Box:
            return L"box";
        case Source::Dialog:
            return L"dialog";
        case Source::Check:
            return L"check";
    }
    return L"?";
}

}  // namespace

Transcript::Transcript() : start_(std::chrono::steady_clock::now()) {}

void Transcript::Write(Source source, std::wstring_view text) {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    wchar_t head[32];
    std::swprintf(head, 32, L"%6.2f  %-8ls", elapsed.count(), NameOf(source));
    const std::lock_guard lock(mutex_);
    Print(head + std::wstring(text));
}

void Transcript::Heading(std::wstring_view title) {
    const std::lock_guard lock(mutex_);
    Print(L"");
    Print(L"== " + std::wstring(title));
}

void Transcript::SetListener(std::function<void(const std::wstring&)> listener) {
    const std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
    if (listener_) {
        for (const std::wstring& line : lines_) listener_(line);
    }
}

void Transcript::Print(const std::wstring& line) {
    const std::wstring text = line + L"\n";
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), size,
                        nullptr, nullptr);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
    lines_.push_back(line);
    if (listener_) listener_(line);
}

std::wstring Quoted(std::wstring_view text) {
    std::wstring quoted = L"\"";
    for (const wchar_t c : text) {
        if (c == L'\r') {
            quoted += L"\\r";
        } else if (c == L'\n') {
            quoted += L"\\n";
        } else {
            quoted += c;
        }
    }
    return quoted + L"\"";
}

std::wstring IconText(testing::BoxIcon icon) {
    if (icon == testing::BoxIcon::None) return L"no icon";
    const std::string name = testing::NameOf(icon);
    return std::wstring(name.begin(), name.end()) + L" icon";
}

}  // namespace brevon::demo

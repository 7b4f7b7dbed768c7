#include "check/win32/StatusText.h"

#include <cstdio>

#include "platform/win32/com/Unique.h"

namespace brevon::check {

std::wstring StatusText(HRESULT status) {
    wchar_t code[16] = {};
    std::swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(status));
    std::wstring text = code;
    win32::UniqueLocal<wchar_t*> message;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(status), 0, reinterpret_cast<LPWSTR>(message.Put()), 0,
        nullptr);
    if (length > 0 && message) {
        std::wstring words(message.Get(), length);
        while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' ||
                                  words.back() == L' ' || words.back() == L'.'))
            words.pop_back();
        if (!words.empty()) text += L", " + words;
    }
    return text;
}

}  // namespace brevon::check

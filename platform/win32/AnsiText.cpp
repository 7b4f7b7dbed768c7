#include "platform/win32/AnsiText.h"

#include <windows.h>

namespace brevon::win32 {

std::wstring TextOfAnsiBytes(std::string_view bytes) {
    if (bytes.empty()) return std::wstring();
    const int count = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), count, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, bytes.data(), count, text.data(), length);
    return text;
}

}  // namespace brevon::win32

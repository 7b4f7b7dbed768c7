#include "platform/win32/CodePageText.h"

namespace brevon::win32 {

std::wstring TextOfCodePageBytes(std::string_view bytes, UINT codePage) {
    if (bytes.empty()) return std::wstring();
    const int count = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), count, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), count, text.data(), length);
    return text;
}

}  // namespace brevon::win32

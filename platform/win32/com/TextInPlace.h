#pragma once
// Text built in place and cut short when full: a report of a failure must not need memory,
// since it may be about the lack of it.
#include <cstddef>

namespace brevon::win32 {

template <std::size_t kSize>
class TextInPlace {
  public:
    TextInPlace& Add(const wchar_t* text) noexcept {
        while (text && *text && used_ + 1 < kSize) buffer_[used_++] = *text++;
        buffer_[used_] = L'\0';
        return *this;
    }
    // Our texts and source paths are ASCII; other bytes go through as they are.
    TextInPlace& Add(const char* text) noexcept {
        while (text && *text && used_ + 1 < kSize)
            buffer_[used_++] = static_cast<wchar_t>(static_cast<unsigned char>(*text++));
        buffer_[used_] = L'\0';
        return *this;
    }
    // Each control character as "?", so that a line stays one line.
    TextInPlace& AddShown(const wchar_t* text) noexcept {
        while (text && *text && used_ + 1 < kSize) {
            const wchar_t character = *text++;
            buffer_[used_++] = character < L' ' || character == L'\x7f' ? L'?' : character;
        }
        buffer_[used_] = L'\0';
        return *this;
    }
    void CutAt(std::size_t length) noexcept {
        if (length < used_) buffer_[used_ = length] = L'\0';
    }
    const wchar_t* Text() const noexcept { return buffer_; }
    std::size_t Length() const noexcept { return used_; }

  private:
    wchar_t buffer_[kSize] = {};
    std::size_t used_ = 0;
};

}  // namespace brevon::win32

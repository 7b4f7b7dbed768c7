#pragma once
// What every fuzz target takes from its input: texts that reach the characters path handling
// trips over, choices among a few telling values, and a check that stops the run loudly.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace brevon::fuzz {

// Stops the run as a finding: libFuzzer keeps the input that got here.
[[noreturn]] inline void Finding(const char* what, const char* file, int line) {
    std::fprintf(stderr, "finding: %s (%s:%d)\n", what, file, line);
    std::abort();
}
#define BREVON_FUZZ_CHECK(condition) \
    ((condition) ? void() : ::brevon::fuzz::Finding(#condition, __FILE__, __LINE__))

// Bytes from 0x80 up stand for characters that look like, fold like or pair like the ones
// that matter in paths; the rest of the input reads as ASCII.
inline wchar_t WideOf(std::uint8_t byte) {
    static constexpr wchar_t kTelling[] = {
        L'\u2026',
        L'\u00C4',
        L'\u00E4',
        L'\u212A',
        L'\u017F',
        L'\u0130',
        L'\u0131',
        L'\u00B9',
        L'\u00B2',
        L'\u00B3',
        L'\uFF3C',
        L'\uFF0F',
        L'\uFF1A',
        L'\u2215',
        L'\u00A0',
        L'\uFEFF',
        L'\u202E',
        L'\uFFFF',
        L'\uFFFD',
        L'\u3000',
        L'\u00E9',
        L'\u00DF',
        L'\u0660',
        L'\uFF0E',
        static_cast<wchar_t>(0xD83D),
        static_cast<wchar_t>(0xDE00),
    };
    if (byte < 0x80) return static_cast<wchar_t>(byte);
    const std::size_t index = byte - 0x80u;
    if (index < std::size(kTelling)) return kTelling[index];
    return static_cast<wchar_t>(0x100 + byte);
}

inline std::wstring Widen(std::string_view bytes) {
    std::wstring text;
    text.reserve(bytes.size());
    for (const char c : bytes) text += WideOf(static_cast<std::uint8_t>(c));
    return text;
}

inline std::wstring WideText(FuzzedDataProvider& in, std::size_t longest) {
    return Widen(in.ConsumeRandomLengthString(longest));
}

// One of `known` most of the time, or a text of the input's own.
inline std::wstring OneOf(FuzzedDataProvider& in, std::initializer_list<const wchar_t*> known,
                          std::size_t longest) {
    const std::size_t choice = in.ConsumeIntegralInRange<std::size_t>(0, known.size());
    if (choice < known.size()) return known.begin()[choice];
    return WideText(in, longest);
}

// One of `known`.
inline std::wstring Pick(FuzzedDataProvider& in, std::initializer_list<const wchar_t*> known) {
    return known.begin()[in.ConsumeIntegralInRange<std::size_t>(0, known.size() - 1)];
}

}  // namespace brevon::fuzz

#include "platform/win32/com/Boundary.h"

#include <cstdint>
#include <exception>
#include <new>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace brevon::win32 {

namespace {

// A line built in place: a report must not need memory, since it may be about the lack of it.
class ReportLine {
  public:
    ReportLine& Add(const wchar_t* text) noexcept {
        while (text && *text && used_ + 1 < kSize) buffer_[used_++] = *text++;
        buffer_[used_] = L'\0';
        return *this;
    }
    // Our texts and source paths are ASCII; other bytes go through as they are.
    ReportLine& Add(const char* text) noexcept {
        while (text && *text && used_ + 1 < kSize)
            buffer_[used_++] = static_cast<wchar_t>(static_cast<unsigned char>(*text++));
        buffer_[used_] = L'\0';
        return *this;
    }
    ReportLine& AddHex(std::uint32_t value) noexcept {
        wchar_t digits[] = L"0x00000000";
        for (int index = 9; index >= 2; --index, value >>= 4)
            digits[index] = L"0123456789ABCDEF"[value & 0xF];
        return Add(digits);
    }
    const wchar_t* Text() const noexcept { return buffer_; }

  private:
    static constexpr std::size_t kSize = 1024;
    wchar_t buffer_[kSize] = {};
    std::size_t used_ = 0;
};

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

ReportLine Begin(const wchar_t* operation, HRESULT status) noexcept {
    ReportLine line;
    AddModuleName(line);
    line.Add(L": ").Add(operation).Add(L" failed with ");
    line.AddHex(static_cast<std::uint32_t>(status));
    return line;
}

void Write(ReportLine& line) noexcept {
    line.Add(L"\n");
    OutputDebugStringW(line.Text());
}

void ReportFailureOf(const wchar_t* operation, const Failure& failure) noexcept {
    ReportLine line = Begin(operation, failure.status());
    if (*failure.doing()) line.Add(L" while ").Add(failure.doing());
    line.Add(L", raised at ").Add(failure.raisedAt().file).Add(L":");
    wchar_t digits[12] = {};
    wchar_t* at = digits + 11;
    unsigned number = failure.raisedAt().line;
    do {
        *--at = static_cast<wchar_t>(L'0' + number % 10);
        number /= 10;
    } while (number != 0 && at > digits);
    line.Add(at);
    Write(line);
}

}  // namespace

void ReportFailure(const wchar_t* operation, HRESULT status, const char* detail) noexcept {
    ReportLine line = Begin(operation, status);
    if (detail && *detail) line.Add(L": ").Add(detail);
    Write(line);
}

HRESULT ReportedStatusOfCurrentException(const wchar_t* operation) noexcept {
    try {
        throw;
    } catch (const Failure& failure) {
        ReportFailureOf(operation, failure);
        return failure.status();
    } catch (const std::bad_alloc&) {
        ReportFailure(operation, kOutOfMemory, "out of memory");
        return kOutOfMemory;
    } catch (const std::exception& exception) {
        ReportFailure(operation, kFail, exception.what());
        return kFail;
    } catch (...) {
        ReportFailure(operation, kUnexpected, "an exception of no standard kind");
        return kUnexpected;
    }
}

}  // namespace brevon::win32

#include "platform/win32/com/EventLog.h"

#include "core/Digits.h"
#include "identity/Identity.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace brevon::win32 {

namespace {

constexpr wchar_t kSourceName[] = L"" BREVON_PRODUCT_NAME;

WORD EventType(catalogue::Message message) {
    switch (catalogue::SeverityOf(message)) {
        case catalogue::Severity::Error:
            return EVENTLOG_ERROR_TYPE;
        case catalogue::Severity::Warning:
            return EVENTLOG_WARNING_TYPE;
        default:
            return EVENTLOG_INFORMATION_TYPE;
    }
}

// Message 900 of the module's own table: " 12 more like it ... were left out of the log."
std::wstring LeftOutNote(std::uint64_t leftOut) {
    const DecimalDigits digits(static_cast<unsigned>(leftOut));
    const std::wstring count(digits.Text(),
                             digits.Text() + std::char_traits<char>::length(digits.Text()));
    const DWORD_PTR arguments[] = {reinterpret_cast<DWORD_PTR>(count.c_str())};
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY |
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_MAX_WIDTH_MASK,
        reinterpret_cast<HMODULE>(&__ImageBase), static_cast<DWORD>(catalogue::Message::kLeftOut),
        0, reinterpret_cast<LPWSTR>(&text), 0,
        reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(arguments)));
    std::wstring note = text ? std::wstring(text, length) : L" (" + count + L" left out)";
    if (text) LocalFree(text);
    while (!note.empty() && note.back() == L' ') note.pop_back();
    return note;
}

class KeptLastError {
  public:
    KeptLastError() noexcept : error_(GetLastError()) {}
    ~KeptLastError() { SetLastError(error_); }

  private:
    DWORD error_;
};

}  // namespace

EventLog::EventLog() noexcept = default;

EventLog::~EventLog() {
    Close();
}

const std::wstring& EventLog::PartChangeFile() const noexcept {
    static const std::wstring none;
    return partChangeFile_ ? *partChangeFile_ : none;
}

void EventLog::Write(catalogue::Message message, std::uint32_t status,
                     catalogue::MessageInserts inserts, const wchar_t* line) noexcept {
    const KeptLastError kept;
    AcquireSRWLockExclusive(&lock_);
    try {
        const std::optional<std::uint64_t> leftOut =
            bound_.Admit(static_cast<std::uint32_t>(message), status, GetTickCount64());
        if (leftOut) {
            if (*leftOut > 0) inserts[catalogue::kLeftOutInsert] = LeftOutNote(*leftOut);
            if (!source_) source_ = RegisterEventSourceW(nullptr, kSourceName);
            if (source_) {
                const wchar_t* strings[std::tuple_size_v<catalogue::MessageInserts>];
                for (std::size_t at = 0; at < inserts.size(); ++at)
                    strings[at] = inserts[at].c_str();
                const DWORD dataSize =
                    line ? static_cast<DWORD>(wcslen(line) * sizeof(wchar_t)) : 0;
                ReportEventW(source_, EventType(message), 0, static_cast<DWORD>(message), nullptr,
                             static_cast<WORD>(std::size(strings)), dataSize, strings,
                             const_cast<wchar_t*>(line));
            }
        }
    } catch (...) {
        // Out of memory, say: the event is left out, and nothing else changes.
    }
    ReleaseSRWLockExclusive(&lock_);
}

void EventLog::Close() noexcept {
    const KeptLastError kept;
    AcquireSRWLockExclusive(&lock_);
    if (source_) DeregisterEventSource(source_);
    source_ = nullptr;
    ReleaseSRWLockExclusive(&lock_);
}

void WriteFailureEvent(EventLog* events, const catalogue::FailureFacts& failure,
                       const wchar_t* line) noexcept {
    try {
        if (events) {
            events->Write(catalogue::MessageForFailure(failure), failure.status,
                          catalogue::FailureInserts(failure, events->PartChangeFile()), line);
        } else {
            EventLog own;
            own.Write(catalogue::MessageForFailure(failure), failure.status,
                      catalogue::FailureInserts(failure, {}), line);
        }
    } catch (...) {
        // The event is left out.
    }
}

}  // namespace brevon::win32

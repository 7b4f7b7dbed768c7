#include "platform/win32/com/EventLog.h"

#include <cstddef>

#include "core/Digits.h"
#include "identity/Identity.h"
#include "platform/win32/com/TextInPlace.h"

namespace brevon::win32 {

namespace {

constexpr wchar_t kSourceName[] = L"" BREVON_PRODUCT_NAME;

// The table is not in this module: message 900's text comes from the catalogue when compiling.
constexpr const wchar_t* LeftOutText() {
    for (const catalogue::CatalogueEntry& entry : catalogue::kCatalogue)
        if (entry.id == catalogue::Message::kLeftOut) return entry.text;
    return L"";
}
constexpr const wchar_t* kLeftOutText = LeftOutText();

WORD EventType(catalogue::Message message) noexcept {
    switch (catalogue::SeverityOf(message)) {
        case catalogue::Severity::Error:
            return EVENTLOG_ERROR_TYPE;
        case catalogue::Severity::Warning:
            return EVENTLOG_WARNING_TYPE;
        default:
            return EVENTLOG_INFORMATION_TYPE;
    }
}

class KeptLastError {
  public:
    KeptLastError() noexcept : error_(GetLastError()) {}
    ~KeptLastError() { SetLastError(error_); }

  private:
    DWORD error_;
};

}  // namespace

EventLog::~EventLog() {
    Close();
}

const wchar_t* EventLog::PartChangeFile() const noexcept {
    return partChangeFile_ ? partChangeFile_->c_str() : L"";
}

void EventLog::Write(catalogue::Message message, std::uint32_t status, const EventInserts& inserts,
                     const wchar_t* line) noexcept {
    const KeptLastError kept;
    AcquireSRWLockExclusive(&lock_);
    const std::optional<std::uint64_t> leftOut =
        bound_.Admit(static_cast<std::uint32_t>(message), status, GetTickCount64());
    if (leftOut && !source_) source_ = RegisterEventSourceW(nullptr, kSourceName);
    if (leftOut && source_) {
        EventInserts strings;
        for (std::size_t at = 0; at < std::size(strings); ++at) strings[at] = inserts[at];
        // Message 900: " 12 more like it were left out in the minute before."
        TextInPlace<128> note;
        if (*leftOut > 0) {
            const DecimalDigits digits(static_cast<unsigned>(*leftOut));
            for (const wchar_t* at = kLeftOutText; *at && *at != L'\r'; ++at) {
                if (at[0] == L'%' && at[1] == L'1') {
                    note.Add(digits.Text());
                    ++at;
                } else {
                    const wchar_t character[] = {*at, L'\0'};
                    note.Add(character);
                }
            }
            strings[catalogue::kLeftOutInsert] = note.Text();
        }
        const DWORD dataSize = line ? static_cast<DWORD>(wcslen(line) * sizeof(wchar_t)) : 0;
        ReportEventW(source_, EventType(message), 0, static_cast<DWORD>(message), nullptr,
                     static_cast<WORD>(std::size(strings)), dataSize, strings,
                     const_cast<wchar_t*>(line));
    }
    ReleaseSRWLockExclusive(&lock_);
}

void EventLog::WritePart(catalogue::Message message, const wchar_t* partName,
                         const wchar_t* documentPath, const wchar_t* line) noexcept {
    const EventInserts inserts = {catalogue::WhenOf(L"OnFileChanged"),
                                  L"",
                                  L"",
                                  L"",
                                  L"",
                                  L"",
                                  L"",
                                  partName,
                                  documentPath,
                                  L""};
    Write(message, 0, inserts, line);
}

void EventLog::Close() noexcept {
    const KeptLastError kept;
    AcquireSRWLockExclusive(&lock_);
    if (source_) DeregisterEventSource(source_);
    source_ = nullptr;
    ReleaseSRWLockExclusive(&lock_);
}

void WriteFailureEvent(EventLog* events, const BoundaryFailure& failure,
                       const wchar_t* line) noexcept {
    const wchar_t* operation = failure.operation ? failure.operation : L"";
    const char* doing = failure.doing ? failure.doing : "";
    const bool hasDetail = failure.detail && *failure.detail;
    const catalogue::Message message =
        catalogue::MessageForFailure(operation, failure.status, doing, hasDetail);

    TextInPlace<96> when;
    if (const wchar_t* known = catalogue::WhenOf(operation)) {
        when.Add(known);
    } else {
        when.Add(L"In ").Add(operation).Add(L",");
    }
    const char* known = catalogue::KnownStatusWords(failure.status);
    const HexDigits hex(failure.status);
    TextInPlace<12> code;
    code.Add(hex.text);
    TextInPlace<64> words;
    if (known) {
        words.Add(known);
    } else {
        words.Add(L"status ").Add(hex.text);
    }
    TextInPlace<128> step;
    step.Add(doing);
    TextInPlace<384> where;
    if (failure.raisedInFile && *failure.raisedInFile) {
        where.Add(failure.raisedInFile).Add(":").Add(DecimalDigits(failure.raisedAtLine).Text());
    } else {
        where.Add(failure.detail);
    }

    EventLog own;
    EventLog& log = events ? *events : own;
    const wchar_t* file = log.PartChangeFile();
    TextInPlace<MAX_PATH + 1> folder;
    folder.Add(file);
    std::size_t separator = folder.Length();
    while (separator > 0 && file[separator - 1] != L'\\' && file[separator - 1] != L'/')
        --separator;
    if (separator == 0) {
        folder.CutAt(0);
        folder.Add(L"its folder");
    } else {
        folder.CutAt(separator - 1);
    }
    const EventInserts inserts = {when.Text(),  words.Text(), code.Text(),   step.Text(),
                                  where.Text(), file,         folder.Text(), L"",
                                  L"",          L""};
    log.Write(message, failure.status, inserts, line);
}

}  // namespace brevon::win32

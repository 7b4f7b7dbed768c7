#include "platform/win32/com/EventLog.h"

#include <cstddef>

#include "core/Digits.h"
#include "identity/Identity.h"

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

// An insert built in place in a buffer of the caller's, cut short when full.
class InsertText {
  public:
    template <std::size_t kSize>
    explicit InsertText(wchar_t (&buffer)[kSize]) noexcept : text_(buffer), size_(kSize) {
        *text_ = L'\0';
    }
    InsertText& Add(const wchar_t* text) noexcept {
        while (text && *text && used_ + 1 < size_) text_[used_++] = *text++;
        text_[used_] = L'\0';
        return *this;
    }
    // Our texts and source paths are ASCII.
    InsertText& Add(const char* text) noexcept {
        while (text && *text && used_ + 1 < size_)
            text_[used_++] = static_cast<wchar_t>(static_cast<unsigned char>(*text++));
        text_[used_] = L'\0';
        return *this;
    }
    void CutAt(std::size_t length) noexcept {
        if (length < used_) text_[used_ = length] = L'\0';
    }
    const wchar_t* Text() const noexcept { return text_; }
    std::size_t Length() const noexcept { return used_; }

  private:
    wchar_t* text_;
    std::size_t size_;
    std::size_t used_ = 0;
};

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
        wchar_t noteBuffer[128];
        InsertText note(noteBuffer);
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

    wchar_t whenBuffer[96];
    InsertText when(whenBuffer);
    if (const wchar_t* known = catalogue::WhenOf(operation)) {
        when.Add(known);
    } else {
        when.Add(L"In ").Add(operation).Add(L",");
    }
    const char* known = catalogue::KnownStatusWords(failure.status);
    const HexDigits hex(failure.status);
    wchar_t codeBuffer[12];
    InsertText code(codeBuffer);
    code.Add(hex.text);
    wchar_t wordsBuffer[64];
    InsertText words(wordsBuffer);
    if (known) {
        words.Add(known);
    } else {
        words.Add(L"status ").Add(hex.text);
    }
    wchar_t stepBuffer[128];
    InsertText step(stepBuffer);
    step.Add(doing);
    wchar_t whereBuffer[384];
    InsertText where(whereBuffer);
    if (failure.raisedInFile && *failure.raisedInFile) {
        where.Add(failure.raisedInFile).Add(":").Add(DecimalDigits(failure.raisedAtLine).Text());
    } else {
        where.Add(failure.detail);
    }

    EventLog own;
    EventLog& log = events ? *events : own;
    const wchar_t* file = log.PartChangeFile();
    wchar_t folderBuffer[MAX_PATH + 1];
    InsertText folder(folderBuffer);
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

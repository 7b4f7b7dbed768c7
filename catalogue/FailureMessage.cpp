#include "catalogue/FailureMessage.h"

#include "core/Digits.h"

namespace brevon::catalogue {

namespace {

std::wstring When(const std::wstring& operation) {
    const wchar_t* when = WhenOf(operation);
    return when ? std::wstring(when) : L"In " + operation + L",";
}

std::wstring FolderOf(const std::wstring& file) {
    const std::size_t separator = file.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring(L"its folder")
                                           : file.substr(0, separator);
}

}  // namespace

std::wstring StatusInWords(std::uint32_t status) {
    const char* words = KnownStatusWords(status);
    return words ? std::wstring(words, words + std::char_traits<char>::length(words))
                 : L"status " + StatusCode(status);
}

std::wstring StatusCode(std::uint32_t status) {
    const HexDigits digits(status);
    return std::wstring(digits.text, digits.text + 10);
}

MessageInserts FailureInserts(const FailureFacts& failure, const std::wstring& partChangeFile) {
    MessageInserts inserts;
    inserts[0] = When(failure.operation);
    inserts[1] = StatusInWords(failure.status);
    inserts[2] = StatusCode(failure.status);
    inserts[3] = failure.doing;
    inserts[4] = failure.raisedAt.empty() ? failure.detail : failure.raisedAt;
    inserts[5] = partChangeFile;
    inserts[6] = FolderOf(partChangeFile);
    return inserts;
}

MessageInserts PartInserts(const std::wstring& partName, const std::wstring& documentPath) {
    MessageInserts inserts;
    inserts[0] = When(L"OnFileChanged");
    inserts[7] = partName;
    inserts[8] = documentPath;
    return inserts;
}

}  // namespace brevon::catalogue

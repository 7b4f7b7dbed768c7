#include "catalogue/MessageText.h"

namespace brevon::catalogue {

const wchar_t* CatalogueText(Message message) {
    for (const CatalogueEntry& entry : kCatalogue)
        if (entry.id == message) return entry.text;
    return L"";
}

std::wstring FormattedMessage(Message message, const MessageInserts& inserts) {
    std::wstring text;
    for (const wchar_t* at = CatalogueText(message); *at; ++at) {
        if (*at != L'%') {
            text += *at;
            continue;
        }
        const wchar_t next = at[1];
        if (next == L'\0') break;
        ++at;
        if (next == L'n') {
            text += L"\r\n";
        } else if (next >= L'1' && next <= L'9') {
            std::size_t number = static_cast<std::size_t>(next - L'0');
            if (at[1] >= L'0' && at[1] <= L'9')
                number = number * 10 + static_cast<std::size_t>(*++at - L'0');
            if (number <= inserts.size()) text += inserts[number - 1];
        } else if (next == L'0') {
            break;  // the message ends here, without its line end
        } else {
            text += next;  // %% %. %! and %space
        }
    }
    return text;
}

SaysAndAdvice SplitAdvice(const std::wstring& formatted) {
    constexpr wchar_t kMarker[] = L"\r\n\r\nWhat to do: ";
    std::wstring text = formatted;
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
    const std::size_t at = text.find(kMarker);
    if (at == std::wstring::npos) return {text, {}};
    return {text.substr(0, at), text.substr(at + std::char_traits<wchar_t>::length(kMarker))};
}

}  // namespace brevon::catalogue

#pragma once
// A message of the catalogue with its inserts put in, as FormatMessage makes it from the
// add-in's message table: %n a line end, %1 to %99 the inserts, %% % (and %. %! %space the
// sign itself).
#include <string>

#include "catalogue/FailureMessage.h"

namespace brevon::catalogue {

std::wstring FormattedMessage(Message message, const MessageInserts& inserts);

// The message's text without its inserts; empty for an identifier that is not in it.
const wchar_t* CatalogueText(Message message);

// The formatted text cut in two at "What to do: ": what happened, and what to do (empty when
// the message has no advice); neither ends in a line end.
struct SaysAndAdvice {
    std::wstring says;
    std::wstring advice;
};
SaysAndAdvice SplitAdvice(const std::wstring& formatted);

}  // namespace brevon::catalogue

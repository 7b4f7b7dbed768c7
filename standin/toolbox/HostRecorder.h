#pragma once
// Records the watcher's calls and events in the stand-in host's log, when the host is loaded.
#include <string>

#include "standin/host/StandInExports.h"

namespace standin {

// The failure armed for `member` in the host, or S_OK.
HRESULT RecordInHost(const wchar_t* member, const std::wstring& line) noexcept;
void RecordEventInHost(const std::wstring& line) noexcept;

}  // namespace standin

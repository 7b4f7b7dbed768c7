#include "standin/toolbox/HostRecorder.h"

namespace standin {
namespace {

// Looked up at every call: the host module may come and go while the toolbox stays.
template <typename Function>
Function HostFunction(const char* name) noexcept {
    const HMODULE host = GetModuleHandleW(kStandInHostModule);
    return host ? reinterpret_cast<Function>(
                      reinterpret_cast<void (*)()>(GetProcAddress(host, name)))
                : nullptr;
}

}  // namespace

HRESULT RecordInHost(const wchar_t* member, const std::wstring& line) noexcept {
    const auto record = HostFunction<StandInHostRecordCallFunction>("StandInHostRecordCall");
    return record ? record(member, line.c_str()) : S_OK;
}

void RecordEventInHost(const std::wstring& line) noexcept {
    const auto record = HostFunction<StandInHostRecordEventFunction>("StandInHostRecordEvent");
    if (record) record(line.c_str());
}

}  // namespace standin

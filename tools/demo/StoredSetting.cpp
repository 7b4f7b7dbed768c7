#include "tools/demo/StoredSetting.h"

#include <windows.h>

namespace brevon::demo {

std::wstring StoredPartDirectory() {
    constexpr wchar_t kKey[] = L"Software\\VB and VBA Program Settings\\DI4300BrevonAddIn\\General";
    wchar_t value[1024] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, L"PartDirectory", RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS) {
        return L"(nothing stored)";
    }
    return value;
}

}  // namespace brevon::demo

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <algorithm>

#include "platform/win32/com/Unique.h"
#include "standin/toolbox/PWIToolBox.h"

namespace standin::test {

void Pump(DWORD milliseconds, const std::function<bool()>& done) {
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done && done()) return;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE,
                                  static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 20)),
                                  QS_ALLINPUT);
    }
}

ScratchFolder::ScratchFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static unsigned counter = 0;
    path_ = std::wstring(temp) + L"standins-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
    if (!CreateDirectoryW(path_.c_str(), nullptr))
        ADD_FAILURE() << "cannot make the scratch folder";
}

ScratchFolder::~ScratchFolder() {
    std::wstring from = path_;
    from.push_back(L'\0');  // a list of one, ended by an empty entry
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_NO_UI;
    SHFileOperationW(&operation);
}

void WriteFile(const std::wstring& path, const std::string& content) {
    DWORD written = 0;
    {
        const brevon::win32::UniqueFile file(CreateFileW(
            path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file) << "GetLastError " << GetLastError();
        SetFilePointer(file.Get(), 0, nullptr, FILE_END);
        ::WriteFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &written,
                    nullptr);
    }  // closed before the watcher is looked at
    ASSERT_EQ(written, content.size());
}

HRESULT EventSink::QueryOther(REFIID riid, void** object) noexcept {
    if (!offersEventsInterface || riid != DIID__IFileWatcherEvents) return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

HRESULT EventSink::GetTypeInfoCount(UINT* count) {
    *count = 0;
    return S_OK;
}
HRESULT EventSink::GetTypeInfo(UINT, LCID, ITypeInfo**) {
    return E_NOTIMPL;
}
HRESULT EventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT EventSink::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*,
                          EXCEPINFO*, UINT*) {
    EXPECT_EQ(id, 1);
    EXPECT_EQ(flags, DISPATCH_METHOD);
    if (!params || params->cArgs != 1 || V_VT(&params->rgvarg[0]) != VT_I4) {
        ADD_FAILURE() << "OnFileChanged takes one VT_I4";
        return E_INVALIDARG;
    }
    events.push_back({V_I4(&params->rgvarg[0]), GetCurrentThreadId()});
    if (onEvent) onEvent();
    return answer;
}

HRESULT TryCall(IDispatch& object, const wchar_t* name, WORD flags, std::vector<VARIANT> arguments,
                VARIANT* result) {
    DISPID id = DISPID_UNKNOWN;
    auto* names = const_cast<LPOLESTR>(name);
    HRESULT hr = object.GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id);
    if (SUCCEEDED(hr)) {
        std::reverse(arguments.begin(), arguments.end());  // the last argument comes first
        DISPPARAMS params = {arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
        EXCEPINFO exception = {};
        hr = object.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &exception,
                           nullptr);
        if (hr == DISP_E_EXCEPTION) hr = exception.scode;  // how a failed member reports
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
    }
    for (VARIANT& argument : arguments) VariantClear(&argument);
    return hr;
}

VARIANT Get(IDispatch& object, const wchar_t* name) {
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = TryCall(object, name, DISPATCH_PROPERTYGET, {}, &result);
    EXPECT_EQ(hr, S_OK) << "get " << testing::PrintToString(std::wstring(name));
    return result;
}

VARIANT Call(IDispatch& object, const wchar_t* name, std::vector<VARIANT> arguments) {
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = TryCall(object, name, DISPATCH_METHOD, std::move(arguments), &result);
    EXPECT_EQ(hr, S_OK) << "call " << testing::PrintToString(std::wstring(name));
    return result;
}

VARIANT TextVariant(const wchar_t* text) {
    VARIANT value;
    V_VT(&value) = VT_BSTR;
    V_BSTR(&value) = SysAllocString(text);
    return value;
}

VARIANT LongVariant(LONG number) {
    VARIANT value;
    V_VT(&value) = VT_I4;
    V_I4(&value) = number;
    return value;
}

StandInWatcherCounts WatcherCounts() {
    StandInWatcherCounts counts = {-1, -1, -1, -1, S_OK};
    const HMODULE toolbox = GetModuleHandleW(kStandInToolboxModule);
    if (!toolbox) return {0, 0, 0, 0, S_OK};
    const auto state = reinterpret_cast<StandInWatcherStateFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(toolbox, "StandInWatcherState")));
    EXPECT_NE(state, nullptr);
    if (state) {
        EXPECT_EQ(state(&counts), S_OK);
    }
    return counts;
}

StandInCallFaults WatcherCallFaults() {
    StandInCallFaults faults = {-1, S_OK, {}};
    const HMODULE toolbox = GetModuleHandleW(kStandInToolboxModule);
    EXPECT_NE(toolbox, nullptr);
    const auto read = reinterpret_cast<StandInWatcherCallFaultsFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(toolbox, "StandInWatcherCallFaults")));
    EXPECT_NE(read, nullptr);
    if (read) {
        EXPECT_EQ(read(&faults), S_OK);
    }
    return faults;
}

}  // namespace standin::test

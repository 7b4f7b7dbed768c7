#include "tools/demo/DemoHost.h"

#include <cwchar>

#include "core/Failure.h"
#include "tools/demo/HostCallText.h"

using Microsoft::WRL::ComPtr;

namespace brevon::demo {
namespace {

constexpr wchar_t kAddInModule[] = L"DI4300BrevonAddIn.dll";

std::wstring ModulePath(HMODULE module) {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return std::wstring(path, length);
}

const wchar_t* Truth(VARIANT_BOOL value) {
    if (value == VARIANT_TRUE) return L"True";
    return value == VARIANT_FALSE ? L"False" : L"a value neither True nor False";
}

}  // namespace

DemoHost::DemoHost(Transcript& transcript, Journal& journal)
    : transcript_(transcript), journal_(journal) {}

DemoHost::~DemoHost() {
    addIn_.Reset();
    if (host_) host_->SetObserver(nullptr);
    if (observer_) observer_->SetHost(nullptr);
    host_.Reset();
    manager_.Reset();
}

void DemoHost::Create() {
    CLSID addInClass{};
    Check(CLSIDFromProgID(kAddInProgId, &addInClass));
    ComPtr<IUnknown> object;
    Check(CoCreateInstance(addInClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                           reinterpret_cast<void**>(object.GetAddressOf())));
    Check(object.As(&addIn_));
    addInModule_ = GetModuleHandleW(kAddInModule);
    transcript_.Write(Source::Demo, L"created " + std::wstring(kAddInProgId) + L" from " +
                                        ModulePath(addInModule_) +
                                        L"; it offers IPowerSolutionAddIn");

    Check(CoCreateInstance(CLSID_StandInAddInManager, nullptr, CLSCTX_INPROC_SERVER,
                           IID_IAddInManager, reinterpret_cast<void**>(manager_.GetAddressOf())));
    Check(manager_.As(&host_));
    observer_.Attach(HostObserver::Create(transcript_, journal_));
    observer_->SetHost(host_.Get());
    Check(host_->SetObserver(observer_.Get()));
    transcript_.Write(Source::Demo, L"created the stand-in host's add-in manager from " +
                                        ModulePath(GetModuleHandleW(kStandInHostModule)));
}

HRESULT DemoHost::Connect(LONG cookie, VARIANT_BOOL* answer) {
    *answer = VARIANT_FALSE;
    transcript_.Write(Source::Demo,
                      L"OnConnect(add-in manager, True, " + std::to_wstring(cookie) + L")");
    const HRESULT status = addIn_->OnConnect(manager_.Get(), VARIANT_TRUE, cookie, answer);
    if (SUCCEEDED(status)) {
        transcript_.Write(Source::Demo, std::wstring(L"OnConnect answered ") + Truth(*answer));
    } else {
        transcript_.Write(Source::Demo, L"OnConnect failed with " + StatusText(status));
    }
    return status;
}

HRESULT DemoHost::Disconnect() {
    transcript_.Write(Source::Demo, L"OnDisconnect(True)");
    const HRESULT status = addIn_->OnDisconnect(VARIANT_TRUE);
    transcript_.Write(Source::Demo, SUCCEEDED(status)
                                        ? std::wstring(L"OnDisconnect returned")
                                        : L"OnDisconnect failed with " + StatusText(status));
    return status;
}

void DemoHost::ReleaseAddIn() {
    addIn_.Reset();
    transcript_.Write(Source::Demo, L"released the add-in object");
}

std::wstring DemoHost::ModuleHandleText() const {
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%08lX",
                  static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(addInModule_)));
    return text;
}

}  // namespace brevon::demo

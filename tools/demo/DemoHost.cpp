#include "tools/demo/DemoHost.h"

#include <cwchar>

#include "core/Failure.h"
#include "platform/win32/com/Dispatch.h"
#include "platform/win32/com/Implements.h"
#include "platform/win32/com/ModuleCount.h"
#include "platform/win32/com/ModuleFile.h"
#include "tools/demo/HostCallText.h"

namespace brevon::demo {
namespace {

constexpr wchar_t kAddInModule[] = L"DI4300BrevonAddIn.dll";

const wchar_t* Truth(VARIANT_BOOL value) {
    if (value == VARIANT_TRUE) return L"True";
    return value == VARIANT_FALSE ? L"False" : L"a value neither True nor False";
}

}  // namespace

DemoHost::DemoHost(Transcript& transcript, testing::Journal& journal)
    : transcript_(transcript), journal_(journal) {}

DemoHost::~DemoHost() {
    addIn_.Reset();
    if (host_ && observer_) host_->SetObserver(nullptr);
    if (observer_) observer_->Detach();
}

void DemoHost::Create() {
    CLSID addInClass{};
    Check(CLSIDFromProgID(kAddInProgId, &addInClass));
    win32::ComPtr<IUnknown> object;
    Check(CoCreateInstance(addInClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                           object.PutVoid()));
    Check(object.As(addIn_));
    addInModule_ = GetModuleHandleW(kAddInModule);
    transcript_.Write(Source::Demo, L"created " + std::wstring(kAddInProgId) + L" from " +
                                        win32::ModuleFileName(addInModule_) +
                                        L"; it offers IPowerSolutionAddIn");

    Check(CoCreateInstance(CLSID_StandInAddInManager, nullptr, CLSCTX_INPROC_SERVER,
                           IID_IAddInManager, manager_.PutVoid()));
    Check(manager_.As(host_));
    observer_ = win32::Make<testing::HostObserver>(
        journal_, [this](const testing::Sighting& sighting) { Tell(sighting); });
    Check(host_->SetObserver(observer_.Get()));
    transcript_.Write(Source::Demo,
                      L"created the stand-in host's add-in manager from " +
                          win32::ModuleFileName(GetModuleHandleW(kStandInHostModule)));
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

DemoHost::ObserverRelease DemoHost::ReleaseObserver() {
    ObserverRelease release{host_->SetObserver(nullptr), observer_->References(), false};
    observer_->Detach();
    // Freed with the demo's reference: the module's count of its live objects drops by one.
    const long before = win32::ModuleCount::Objects();
    observer_.Reset();
    release.freed = win32::ModuleCount::Objects() == before - 1;
    return release;
}

std::wstring DemoHost::ModuleHandleText() const {
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%08lX",
                  static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(addInModule_)));
    return text;
}

void DemoHost::Tell(const testing::Sighting& sighting) {
    if (sighting.kind == testing::Sighting::Kind::Call) {
        transcript_.Write(Source::Host, ReadableCall(sighting.text, ActiveDocument()));
    } else if (sighting.kind == testing::Sighting::Kind::Event) {
        transcript_.Write(Source::Watcher, ReadableEvent(sighting.text));
    }
}

std::wstring DemoHost::ActiveDocument() const {
    if (!host_) return {};
    win32::Bstr name;
    if (FAILED(host_->get_ActiveDocumentName(name.Put()))) return {};
    return win32::TextOfBstr(name.Get());
}

}  // namespace brevon::demo

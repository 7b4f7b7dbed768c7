#include "tools/demo/HostObserver.h"

#include "core/Failure.h"
#include "tools/demo/HostCallText.h"

namespace brevon::demo {
namespace {

std::wstring TextOf(BSTR text) {
    return std::wstring(text ? text : L"", SysStringLen(text));
}

}  // namespace

HostObserver* HostObserver::Create(Transcript& transcript, Journal& journal) {
    return new HostObserver(transcript, journal);
}

HRESULT HostObserver::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid != IID_IUnknown && riid != IID_IStandInObserver) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IStandInObserver*>(this);
    AddRef();
    return S_OK;
}

ULONG HostObserver::AddRef() {
    return ++references_;
}

ULONG HostObserver::Release() {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT HostObserver::OnCall(BSTR line) try {
    const std::wstring text = TextOf(line);
    journal_.Add({Sighting::Kind::Call, text, {}, {}});
    transcript_.Write(Source::Host, ReadableCall(text, ActiveDocument()));
    return S_OK;
} catch (...) {
    return StatusOfCurrentException();
}

HRESULT HostObserver::OnEvent(BSTR line) try {
    const std::wstring text = TextOf(line);
    journal_.Add({Sighting::Kind::Event, text, {}, {}});
    transcript_.Write(Source::Watcher, ReadableEvent(text));
    return S_OK;
} catch (...) {
    return StatusOfCurrentException();
}

std::wstring HostObserver::ActiveDocument() const {
    if (!host_) return {};
    BSTR name = nullptr;
    if (FAILED(host_->get_ActiveDocumentName(&name))) return {};
    std::wstring text = TextOf(name);
    SysFreeString(name);
    return text;
}

}  // namespace brevon::demo

// The stand-in host application, its document collection and its documents. Every call is
// recorded; opening a document makes it the active one.
#include "core/Failure.h"
#include "standin/host/CallText.h"
#include "standin/host/HostObjects.h"

namespace standin {
namespace {

std::wstring FileNameOf(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

StandInApplication::StandInApplication(HostWorld& world)
    : WorldObject(world, IID_IHostApplication, L"Application") {}

HRESULT StandInApplication::get_ActiveDocument(VARIANT* document) try {
    if (document) VariantInit(document);
    const HRESULT armed = Record(L"ActiveDocument", L"ActiveDocument");
    if (FAILED(armed)) return armed;
    if (!document) return E_POINTER;
    StandInDocument* active = world_.ActiveDocument();
    if (!active && world_.noDocumentAsEmpty) return S_OK;
    V_VT(document) = VT_DISPATCH;
    V_DISPATCH(document) = active;
    if (active) active->AddRef();
    return S_OK;
} catch (...) {
    return brevon::StatusOfCurrentException();
}

HRESULT StandInApplication::get_Documents(IDispatch** documents) try {
    if (documents) *documents = nullptr;
    const HRESULT armed = Record(L"Documents", L"Documents");
    if (FAILED(armed)) return armed;
    if (!documents) return E_POINTER;
    return Hand(static_cast<IDispatch*>(&world_.Documents()), reinterpret_cast<void**>(documents));
} catch (...) {
    return brevon::StatusOfCurrentException();
}

HRESULT StandInApplication::RunCommand(LONG command) try {
    return Record(L"RunCommand", L"RunCommand(" + std::to_wstring(command) + L")");
} catch (...) {
    return brevon::StatusOfCurrentException();
}

StandInDocuments::StandInDocuments(HostWorld& world)
    : WorldObject(world, IID_IHostDocuments, L"Documents") {}

HRESULT StandInDocuments::Open(BSTR path, VARIANT a, VARIANT b, VARIANT c,
                               IDispatch** document) try {
    if (document) *document = nullptr;
    const HRESULT armed =
        Record(L"Open", L"Open(" + QuotedText(path) + L", " + VariantText(a) + L", " +
                            VariantText(b) + L", " + VariantText(c) + L")");
    if (FAILED(armed)) return armed;
    if (!document) return E_POINTER;
    StandInDocument& opened =
        world_.DocumentAt(std::wstring(path ? path : L"", path ? SysStringLen(path) : 0));
    world_.SetActiveDocument(&opened);
    return Hand(static_cast<IDispatch*>(&opened), reinterpret_cast<void**>(document));
} catch (...) {
    return brevon::StatusOfCurrentException();
}

StandInDocument::StandInDocument(HostWorld& world, std::wstring path)
    : WorldObject(world, IID_IHostDocument, L"Document"),
      path_(std::move(path)),
      name_(FileNameOf(path_)) {}

HRESULT StandInDocument::get_Name(BSTR* name) try {
    if (name) *name = nullptr;
    const HRESULT armed = Record(L"Name", L"Name");
    if (FAILED(armed)) return armed;
    if (!name) return E_POINTER;
    *name = SysAllocStringLen(name_.data(), static_cast<UINT>(name_.size()));
    return *name ? S_OK : E_OUTOFMEMORY;
} catch (...) {
    return brevon::StatusOfCurrentException();
}

}  // namespace standin

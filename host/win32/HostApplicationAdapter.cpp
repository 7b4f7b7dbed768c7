#include "host/win32/HostApplicationAdapter.h"

#include "platform/win32/com/Dispatch.h"
#include "core/Failure.h"
#include "core/Held.h"

namespace brevon::win32 {

namespace {

ComPtr<IDispatch> ActiveDocument(IDispatch& application) {
    return ObjectOf(GetProperty(application, L"ActiveDocument"));
}

}  // namespace

HostApplicationAdapter::HostApplicationAdapter(IDispatch& application)
    : application_(&application) {}

bool HostApplicationAdapter::HasActiveDocument() {
    return static_cast<bool>(ActiveDocument(*application_.Get()));
}

std::wstring HostApplicationAdapter::ActiveDocumentName() {
    const ComPtr<IDispatch> document = ActiveDocument(*application_.Get());
    return TextOf(GetProperty(Require(document), L"Name"));
}

void HostApplicationAdapter::OpenDocument(const std::wstring& path) {
    const ComPtr<IDispatch> documents = ObjectOf(GetProperty(*application_.Get(), L"Documents"));
    const Bstr text(path);
    // The opened document is released unused with the result.
    CallMethod(Require(documents), L"Open", {TextArgument(text)});
}

void HostApplicationAdapter::RunCommand(std::int32_t command) {
    CallMethod(*application_.Get(), L"RunCommand", {I4Argument(command)});
}

}  // namespace brevon::win32

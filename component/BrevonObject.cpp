#include "component/BrevonObject.h"

#include <new>

#include "component/Module.h"
#include "core/Failure.h"
#include "core/Held.h"
#include "host/win32/AddInManagerAdapter.h"
#include "platform/win32/com/Boundary.h"

namespace brevon::component {

ITypeInfo& BrevonObject::TypeInfo() {
    if (!typeInfo_) {
        win32::ComPtr<ITypeLib> library;
        Check(LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, library.Put()));
        Check(library->GetTypeInfoOfGuid(IID__cBrevon, typeInfo_.Put()));
    }
    return *typeInfo_.Get();
}

HRESULT BrevonObject::GetTypeInfoCount(UINT* count) noexcept {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT BrevonObject::GetTypeInfo(UINT index, LCID, ITypeInfo** info) noexcept {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    return win32::Boundary(L"GetTypeInfo", [&] {
        *info = &TypeInfo();
        (*info)->AddRef();
    });
}

HRESULT BrevonObject::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                    DISPID* ids) noexcept {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    return win32::Boundary(L"GetIDsOfNames",
                           [&] { Check(TypeInfo().GetIDsOfNames(names, count, ids)); });
}

HRESULT BrevonObject::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                             VARIANT* result, EXCEPINFO* exception, UINT* badArgument) noexcept {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    return win32::Boundary(L"Invoke", [&] {
        Check(TypeInfo().Invoke(static_cast<_cBrevon*>(this), id, flags, params, result, exception,
                                badArgument));
    });
}

HRESULT BrevonObject::get_sBvnPath(BSTR* sBvnPath) noexcept {
    if (!sBvnPath) return E_POINTER;
    *sBvnPath = nullptr;
    return win32::Boundary(L"get_sBvnPath", [&] {
        const std::wstring& text = BvnPath();
        *sBvnPath = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (!*sBvnPath) Fail(kOutOfMemory);
    });
}

HRESULT BrevonObject::put_sBvnPath(BSTR sBvnPath) noexcept {
    // A null BSTR is the empty text.
    return win32::Boundary(L"put_sBvnPath", [&] {
        BvnPath().assign(sBvnPath ? sBvnPath : L"", SysStringLen(sBvnPath));
    });
}

BrevonObject::BrevonObject()
    : services_(std::make_unique<AddInServices>(*static_cast<_cBrevon*>(this))) {}

template <typename Call>
HRESULT BrevonObject::HostCall(const wchar_t* operation, Call call) noexcept {
    AddRef();
    const HRESULT status = win32::Boundary(operation, call, &services_->Events());
    Release();
    return status;
}

HRESULT BrevonObject::OnConnect(IAddInManager* pAddInManager, VARIANT_BOOL bFirstTime, LONG cookie,
                                VARIANT_BOOL* result) noexcept {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    return HostCall(L"OnConnect", [&] {
        // The manager is used through the adapter for this call only; no reference outlives it.
        win32::AddInManagerAdapter manager(Require(pAddInManager), ModuleInstance(),
                                           *static_cast<_cBrevon*>(this));
        const bool connected = services_->AddIn().IPowerSolutionAddIn_OnConnect(
            manager, bFirstTime != VARIANT_FALSE, cookie);
        *result = connected ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

HRESULT BrevonObject::OnDisconnect(VARIANT_BOOL bLastTime) noexcept {
    const HRESULT status = HostCall(L"OnDisconnect", [&] {
        services_->AddIn().IPowerSolutionAddIn_OnDisconnect(bLastTime != VARIANT_FALSE);
    });
    services_->Events().Close();
    return status;
}

HRESULT BrevonObject::OnResetUserInterface() noexcept {
    return HostCall(L"OnResetUserInterface",
                    [&] { services_->AddIn().IPowerSolutionAddIn_OnResetUserInterface(); });
}

}  // namespace brevon::component

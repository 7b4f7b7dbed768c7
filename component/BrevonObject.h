#pragma once
// The COM object of the class `cBrevon`: its default interface `_cBrevon` (with IDispatch
// served from the module's own type library) and the host's IPowerSolutionAddIn.
#include <windows.h>

#include <oaidl.h>

#include <memory>
#include <string>

#include "component/AddInServices.h"
#include "component/BrevonInterfaces.h"
#include "host/PSAddInManager.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/Implements.h"

namespace brevon::component {

class BrevonObject final : public win32::Implements<BrevonObject, _cBrevon, IPowerSolutionAddIn> {
  public:
    // Made through win32::MakeAs; it lives as long as the references handed out.
    BrevonObject();

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid,
                                          ITypeInfo** info) noexcept override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* ids) noexcept override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* badArgument) noexcept override;

    // _cBrevon
    HRESULT STDMETHODCALLTYPE get_sBvnPath(BSTR* sBvnPath) noexcept override;
    HRESULT STDMETHODCALLTYPE put_sBvnPath(BSTR sBvnPath) noexcept override;

    // IPowerSolutionAddIn
    HRESULT STDMETHODCALLTYPE OnConnect(IAddInManager* pAddInManager, VARIANT_BOOL bFirstTime,
                                        LONG cookie, VARIANT_BOOL* result) noexcept override;
    HRESULT STDMETHODCALLTYPE OnDisconnect(VARIANT_BOOL bLastTime) noexcept override;
    HRESULT STDMETHODCALLTYPE OnResetUserInterface() noexcept override;

  private:
    friend Implements;
    ~BrevonObject() = default;

    // The property's text; the one place that knows where it is kept.
    std::wstring& BvnPath() noexcept { return services_->AddIn().sBvnPath; }
    // Holds this object alive for the length of one host call: the host may release it
    // while a box or the dialog of that call is open.
    template <typename Call>
    HRESULT HostCall(const wchar_t* operation, Call call) noexcept;
    // The description of `_cBrevon`, loaded from the module at the first dispatch call,
    // so that creating an object reads nothing. Throws brevon::Failure.
    ITypeInfo& TypeInfo();

    win32::ComPtr<ITypeInfo> typeInfo_;
    std::unique_ptr<AddInServices> services_;
};

}  // namespace brevon::component

#pragma once
// IDispatch of a dual interface, driven by the interface's type information.
#include <windows.h>

#include <oaidl.h>
#include <wrl/client.h>

namespace standin {

template <typename Interface>
class DispatchImpl : public Interface {
  public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = typeInfo_ ? 1 : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
        if (!info) return E_POINTER;
        *info = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        if (!typeInfo_) return E_NOTIMPL;
        return typeInfo_.CopyTo(info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        if (!typeInfo_) return E_NOTIMPL;
        return typeInfo_->GetIDsOfNames(names, count, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) override {
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        if (!typeInfo_) return E_NOTIMPL;
        return typeInfo_->Invoke(static_cast<Interface*>(this), id, flags, params, result,
                                 exception, argumentError);
    }

  protected:
    explicit DispatchImpl(Microsoft::WRL::ComPtr<ITypeInfo> typeInfo)
        : typeInfo_(std::move(typeInfo)) {}
    ~DispatchImpl() = default;

  private:
    Microsoft::WRL::ComPtr<ITypeInfo> typeInfo_;
};

}  // namespace standin

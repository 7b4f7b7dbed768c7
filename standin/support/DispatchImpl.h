#pragma once
// IDispatch of a dual interface, driven by the interface's type information, on the IUnknown
// of brevon::win32::Implements:
//   class Application final : public DispatchImpl<Application, IHostApplication> { ... };
// Each IDispatch method is a client's call on `calls` (none when it is null), under the
// object's name; the member that Invoke runs is the stand-in's own call.
#include <windows.h>

#include <oaidl.h>

#include <string>
#include <utility>

#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/Implements.h"
#include "standin/support/CallCounter.h"

namespace standin {

template <typename Derived, typename Dual, typename... Others>
class DispatchImpl : public brevon::win32::Implements<Derived, Dual, Others...> {
    using Base = brevon::win32::Implements<Derived, Dual, Others...>;

  public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override {
        if (const HRESULT failed = CountDispatch(L"GetTypeInfoCount"); FAILED(failed))
            return failed;
        if (!count) return E_POINTER;
        *count = typeInfo_ ? 1 : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) noexcept override {
        if (info) *info = nullptr;
        if (const HRESULT failed = CountDispatch(L"GetTypeInfo"); FAILED(failed)) return failed;
        if (!info) return E_POINTER;
        if (index != 0) return DISP_E_BADINDEX;
        if (!typeInfo_) return E_NOTIMPL;
        return typeInfo_.CopyTo(info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) noexcept override {
        const HRESULT failed = CountDispatch(L"GetIDsOfNames", [names, count] {
            return names && count > 0 && names[0] ? L"(" + std::wstring(names[0]) + L")"
                                                  : std::wstring(L"()");
        });
        if (FAILED(failed)) return failed;
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        if (!typeInfo_) return E_NOTIMPL;
        return typeInfo_->GetIDsOfNames(names, count, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) noexcept override {
        const HRESULT failed =
            CountDispatch(L"Invoke", [id] { return L"(" + std::to_wstring(id) + L")"; });
        if (FAILED(failed)) return failed;
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        if (!typeInfo_) return E_NOTIMPL;
        const CallCounter::OwnCalls own;
        return typeInfo_->Invoke(static_cast<Dual*>(this), id, flags, params, result, exception,
                                 argumentError);
    }

  protected:
    // `start` is handed to Implements (brevon::win32::kUnreferenced, or nothing).
    template <typename... Start>
    DispatchImpl(brevon::win32::ComPtr<ITypeInfo> typeInfo, CallCounter* calls,
                 const wchar_t* object, Start... start) noexcept
        : Base(start...), typeInfo_(std::move(typeInfo)), calls_(calls), object_(object) {}
    ~DispatchImpl() = default;

  private:
    template <typename... Detail>
    HRESULT CountDispatch(const wchar_t* method, Detail&&... detail) noexcept {
        return calls_ ? calls_->Count(object_, method, std::forward<Detail>(detail)...) : S_OK;
    }

    brevon::win32::ComPtr<ITypeInfo> typeInfo_;
    CallCounter* calls_;
    const wchar_t* object_;
};

}  // namespace standin

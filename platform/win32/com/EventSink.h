#pragma once
// The base of an IDispatch that receives the events of one source interface (dispinterface):
// it answers that interface's identifier as well, describes no type information, and knows
// no names, as IDispatch says of names it does not know (DISP_E_UNKNOWNNAME, each id
// DISPID_UNKNOWN). A source calls an event by its member id, so a derived class writes only
// Invoke:
//   class Sink final : public EventSink<Sink> { ... Invoke(...) override; };
//   ComPtr<Sink> sink = Make<Sink>(kEventsIid, ...);
#include <oaidl.h>

#include "platform/win32/com/Implements.h"

namespace brevon::win32 {

template <typename Derived>
class EventSink : public Implements<Derived, IDispatch> {
  public:
    // The connection point may ask for the events interface itself.
    HRESULT QueryOther(REFIID iid, void** object) noexcept {
        if (!IsEqualIID(iid, events_)) return E_NOINTERFACE;
        *object = static_cast<IDispatch*>(this);
        this->AddRef();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept override {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID,
                                            DISPID* ids) noexcept override {
        if (!ids) return E_POINTER;
        for (UINT index = 0; index < count; ++index) ids[index] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }

  protected:
    explicit EventSink(const IID& events) noexcept : events_(events) {}
    ~EventSink() = default;

  private:
    const IID events_;
};

}  // namespace brevon::win32

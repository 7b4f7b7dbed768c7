// The benchmark's empty in-process server (see EmptyServer.h).
#include "tools/bench/EmptyServer.h"

#include <unknwn.h>

#include "platform/win32/com/Implements.h"
#include "platform/win32/com/ModuleCount.h"

namespace {

using brevon::win32::Implements;
using brevon::win32::MakeAs;
using brevon::win32::ModuleCount;

class EmptyObject final : public Implements<EmptyObject, IUnknown> {};

class EmptyFactory final : public Implements<EmptyFactory, IClassFactory> {
  public:
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid,
                                             void** object) noexcept override {
        if (object) *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return MakeAs<EmptyObject>(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) noexcept override {
        ModuleCount::Lock(lock != FALSE);
        return S_OK;
    }
};

}  // namespace

STDAPI DllCanUnloadNow() {
    return ModuleCount::CanUnload() ? S_OK : S_FALSE;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (rclsid != brevon::bench::kEmptyServerClass) return CLASS_E_CLASSNOTAVAILABLE;
    return MakeAs<EmptyFactory>(riid, ppv);
}

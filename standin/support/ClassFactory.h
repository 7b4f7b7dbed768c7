#pragma once
// The class factory of a stand-in class: `Create(riid, out)` makes one object (no outer).
#include <windows.h>

#include <unknwn.h>

#include "core/Failure.h"
#include "platform/win32/com/Implements.h"
#include "platform/win32/com/ModuleCount.h"

namespace standin {

using CreateFunction = HRESULT (*)(REFIID riid, void** object);

class ClassFactory final : public brevon::win32::Implements<ClassFactory, IClassFactory> {
  public:
    explicit ClassFactory(CreateFunction create) noexcept : create_(create) {}

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid,
                                             void** object) noexcept override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        try {
            return create_(riid, object);
        } catch (...) {
            return brevon::StatusOfCurrentException();
        }
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) noexcept override {
        brevon::win32::ModuleCount::Lock(lock != FALSE);
        return S_OK;
    }

    // DllGetClassObject for one class.
    static HRESULT Get(REFCLSID wanted, REFCLSID clsid, CreateFunction create, REFIID riid,
                       void** object) noexcept {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (clsid != wanted) return CLASS_E_CLASSNOTAVAILABLE;
        return brevon::win32::MakeAs<ClassFactory>(riid, object, create);
    }

  private:
    CreateFunction create_;
};

}  // namespace standin

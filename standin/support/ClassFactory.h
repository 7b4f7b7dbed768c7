#pragma once
// The class factory of a stand-in class: `Create(outer-less riid, out)` makes one object.
#include <windows.h>

#include <unknwn.h>

#include <atomic>

#include "core/Failure.h"
#include "standin/support/ModuleLife.h"

namespace standin {

using CreateFunction = HRESULT (*)(REFIID riid, void** object);

class ClassFactory final : public IClassFactory {
  public:
    explicit ClassFactory(CreateFunction create) : create_(create) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        try {
            return create_(riid, object);
        } catch (...) {
            return brevon::StatusOfCurrentException();
        }
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        ModuleLife::Lock(lock != FALSE);
        return S_OK;
    }

    // DllGetClassObject for one class.
    static HRESULT Get(REFCLSID wanted, REFCLSID clsid, CreateFunction create, REFIID riid,
                       void** object) noexcept {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (clsid != wanted) return CLASS_E_CLASSNOTAVAILABLE;
        auto* factory = new (std::nothrow) ClassFactory(create);
        if (!factory) return E_OUTOFMEMORY;
        const HRESULT hr = factory->QueryInterface(riid, object);
        factory->Release();
        return hr;
    }

  private:
    ~ClassFactory() = default;
    CreateFunction create_;
    std::atomic<ULONG> refs_{1};
    LiveObject live_;
};

}  // namespace standin

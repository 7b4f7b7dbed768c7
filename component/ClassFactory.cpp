#include "component/ClassFactory.h"

#include <new>

#include "component/BrevonObject.h"
#include "component/Module.h"

namespace brevon::component {

HRESULT BrevonClassFactory::Create(REFIID riid, void** object) noexcept {
    if (!object) return E_POINTER;
    *object = nullptr;
    auto* created = new (std::nothrow) BrevonClassFactory();
    if (!created) return E_OUTOFMEMORY;
    HRESULT status = created->QueryInterface(riid, object);
    created->Release();
    return status;
}

HRESULT BrevonClassFactory::QueryInterface(REFIID riid, void** object) noexcept {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG BrevonClassFactory::AddRef() noexcept {
    return ++references_;
}

ULONG BrevonClassFactory::Release() noexcept {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT BrevonClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** object) noexcept {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return BrevonObject::Create(riid, object);
}

HRESULT BrevonClassFactory::LockServer(BOOL lock) noexcept {
    LockModule(lock != FALSE);
    return S_OK;
}

}  // namespace brevon::component

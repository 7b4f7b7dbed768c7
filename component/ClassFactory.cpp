#include "component/ClassFactory.h"

#include "component/BrevonObject.h"
#include "platform/win32/com/ModuleCount.h"

namespace brevon::component {

HRESULT BrevonClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** object) noexcept {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return win32::MakeAs<BrevonObject>(riid, object);
}

HRESULT BrevonClassFactory::LockServer(BOOL lock) noexcept {
    win32::ModuleCount::Lock(lock != FALSE);
    return S_OK;
}

}  // namespace brevon::component

#pragma once
// The class factory of `cBrevon`: a new object at every creation request.
#include <windows.h>

#include <unknwn.h>

#include "platform/win32/com/Implements.h"

namespace brevon::component {

// A factory keeps the module loaded while it lives, locked or not: its code is there.
class BrevonClassFactory final : public win32::Implements<BrevonClassFactory, IClassFactory> {
  public:
    BrevonClassFactory() noexcept = default;

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid,
                                             void** object) noexcept override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) noexcept override;

  private:
    friend Implements;
    ~BrevonClassFactory() = default;
};

}  // namespace brevon::component

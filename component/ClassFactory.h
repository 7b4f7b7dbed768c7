#pragma once
// The class factory of `cBrevon`: a new object at every creation request.
#include <windows.h>

#include <unknwn.h>

#include <atomic>

#include "component/Module.h"

namespace brevon::component {

class BrevonClassFactory final : public IClassFactory {
  public:
    // A new factory, handed out through `riid`.
    static HRESULT Create(REFIID riid, void** object) noexcept;

    BrevonClassFactory(const BrevonClassFactory&) = delete;
    BrevonClassFactory& operator=(const BrevonClassFactory&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) noexcept override;
    ULONG STDMETHODCALLTYPE AddRef() noexcept override;
    ULONG STDMETHODCALLTYPE Release() noexcept override;

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid,
                                             void** object) noexcept override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) noexcept override;

  private:
    BrevonClassFactory() noexcept = default;
    ~BrevonClassFactory() = default;

    // A factory keeps the module loaded while it lives, locked or not: its code is there.
    ModuleReference inUse_;
    std::atomic<ULONG> references_{1};
};

}  // namespace brevon::component

#pragma once
// The stand-in host's observer: every call the add-in makes on the host, and every event the
// watcher fires, goes into the transcript and the journal as it happens.
#include <windows.h>

#include <atomic>

#include "standin/host/StandInControl.h"
#include "tools/demo/Journal.h"
#include "tools/demo/Transcript.h"

namespace brevon::demo {

class HostObserver final : public IStandInObserver {
  public:
    // A new observer with one reference, for the caller to hand to a ComPtr by Attach.
    static HostObserver* Create(Transcript& transcript, Journal& journal);

    // The host to ask for the active document's name; not held, so that the host holding the
    // observer makes no cycle. Null before the host goes.
    void SetHost(IStandInHost* host) noexcept { host_ = host; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE OnCall(BSTR line) override;
    HRESULT STDMETHODCALLTYPE OnEvent(BSTR line) override;

  private:
    HostObserver(Transcript& transcript, Journal& journal) noexcept
        : transcript_(transcript), journal_(journal) {}
    ~HostObserver() = default;

    std::wstring ActiveDocument() const;

    std::atomic<ULONG> references_{1};
    Transcript& transcript_;
    Journal& journal_;
    IStandInHost* host_ = nullptr;
};

}  // namespace brevon::demo

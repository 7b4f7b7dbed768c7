#pragma once
// The stand-in host's observer (IStandInObserver): every call the add-in makes on the host and
// the watcher, and every event the watcher fires, goes into a journal as it happens, and to a
// listener if one is given (the demo's transcript). Link brevon_wine_support.
//
//   ComPtr<HostObserver> observer = Make<HostObserver>(journal);
//   host.SetObserver(observer.Get());
//   ...
//   host.SetObserver(nullptr);
//   observer->Detach();  // the journal may go now, the observer with the last reference
#include <windows.h>

#include <functional>

#include "platform/win32/com/Implements.h"
#include "standin/host/StandInControl.h"
#include "tests/wine/support/Journal.h"

namespace brevon::testing {

class HostObserver final : public win32::Implements<HostObserver, IStandInObserver> {
  public:
    // Told of each sighting once the journal has it, on the thread that reported it.
    using Listener = std::function<void(const Sighting&)>;

    explicit HostObserver(Journal& journal, Listener listener = {}) noexcept;

    // From now on nothing is recorded or told; for a host that outlives the journal.
    void Detach() noexcept;

    HRESULT STDMETHODCALLTYPE OnCall(BSTR line) noexcept override;
    HRESULT STDMETHODCALLTYPE OnEvent(BSTR line) noexcept override;

  private:
    HRESULT Record(Sighting::Kind kind, BSTR line) noexcept;

    Journal* journal_;
    Listener listener_;
};

}  // namespace brevon::testing

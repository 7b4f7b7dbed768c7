#pragma once
// The demo's host: loads the add-in as the real host does (by its programmatic identifier,
// through IPowerSolutionAddIn) and hands it the stand-in host's add-in manager, whose observer
// tells the transcript of every call.
#include <windows.h>

#include <string>

#include "host/PSAddInManager.h"
#include "platform/win32/com/ComPtr.h"
#include "standin/host/StandInControl.h"
#include "tests/wine/support/HostObserver.h"
#include "tests/wine/support/Journal.h"
#include "tools/demo/Transcript.h"

namespace brevon::demo {

inline constexpr wchar_t kAddInProgId[] = L"DI4300BrevonAddIn.cBrevon";

class DemoHost {
  public:
    DemoHost(Transcript& transcript, testing::Journal& journal);
    DemoHost(const DemoHost&) = delete;
    DemoHost& operator=(const DemoHost&) = delete;
    ~DemoHost();

    // The add-in and the add-in manager; throws brevon::Failure.
    void Create();
    // Each call tells the transcript what it passed and what came back.
    HRESULT Connect(LONG cookie, VARIANT_BOOL* answer);
    HRESULT Disconnect();
    // Lets go of the add-in object, as the host does after disconnecting it.
    void ReleaseAddIn();

    // What became of the host's observer when the demo took it back and let it go.
    struct ObserverRelease {
        HRESULT taken;     // the host's answer to SetObserver(nullptr)
        ULONG references;  // held on it then: 1 is the demo's own
        bool freed;        // gone with the demo's reference
    };
    // Once the add-in is gone; afterwards the host's calls are no longer told.
    ObserverRelease ReleaseObserver();

    IStandInHost& Host() const { return *host_; }
    // The add-in module's handle, as the stand-in host writes it in its log.
    std::wstring ModuleHandleText() const;

  private:
    // Tells the transcript of a call or an event the observer saw.
    void Tell(const testing::Sighting& sighting);
    std::wstring ActiveDocument() const;

    Transcript& transcript_;
    testing::Journal& journal_;
    win32::ComPtr<IPowerSolutionAddIn> addIn_;
    win32::ComPtr<IAddInManager> manager_;
    win32::ComPtr<IStandInHost> host_;
    win32::ComPtr<testing::HostObserver> observer_;
    HMODULE addInModule_ = nullptr;
};

}  // namespace brevon::demo

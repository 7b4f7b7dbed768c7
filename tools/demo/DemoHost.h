#pragma once
// The demo's host: loads the add-in as the real host does (by its programmatic identifier,
// through IPowerSolutionAddIn) and hands it the stand-in host's add-in manager, whose observer
// tells the transcript of every call.
#include <windows.h>
#include <wrl/client.h>

#include <string>

#include "host/PSAddInManager.h"
#include "standin/host/StandInControl.h"
#include "tools/demo/HostObserver.h"
#include "tools/demo/Journal.h"
#include "tools/demo/Transcript.h"

namespace brevon::demo {

inline constexpr wchar_t kAddInProgId[] = L"DI4300BrevonAddIn.cBrevon";

class DemoHost {
  public:
    DemoHost(Transcript& transcript, Journal& journal);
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

    IStandInHost& Host() const { return *host_.Get(); }
    // The add-in module's handle, as the stand-in host writes it in its log.
    std::wstring ModuleHandleText() const;

  private:
    Transcript& transcript_;
    Journal& journal_;
    Microsoft::WRL::ComPtr<IPowerSolutionAddIn> addIn_;
    Microsoft::WRL::ComPtr<IAddInManager> manager_;
    Microsoft::WRL::ComPtr<IStandInHost> host_;
    Microsoft::WRL::ComPtr<HostObserver> observer_;
    HMODULE addInModule_ = nullptr;
};

}  // namespace brevon::demo

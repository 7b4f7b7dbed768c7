#pragma once
// The soak's host: one stand-in host (its add-in manager, application and log) and the real
// add-in created once by its ProgID, connected and disconnected as often as the soak says.
// Throws brevon::Failure when something cannot be made.
#include <windows.h>

#include <string>
#include <vector>

#include "host/PSAddInManager.h"
#include "platform/win32/com/ComPtr.h"
#include "standin/host/StandInControl.h"

namespace brevon::soak {

class SoakHost {
  public:
    SoakHost();
    SoakHost(const SoakHost&) = delete;
    SoakHost& operator=(const SoakHost&) = delete;
    ~SoakHost();

    HRESULT Connect(LONG cookie);
    HRESULT Disconnect();

    void ClearLog();
    std::vector<std::wstring> Log();
    LONG LogSize();
    LONG EventsFired();
    HRESULT LastEventStatus();
    void SetActiveDocument(const std::wstring& name);
    // References held from outside on the host's objects, the soak's own two on its manager
    // left out.
    LONG HeldOnHost();

  private:
    win32::ComPtr<IAddInManager> manager_;
    win32::ComPtr<IStandInHost> host_;
    win32::ComPtr<IPowerSolutionAddIn> addIn_;
};

}  // namespace brevon::soak

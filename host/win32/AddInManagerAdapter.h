#pragma once
// The host's add-in manager for the length of one connect.
#include <windows.h>

#include "host/AddInManager.h"
#include "host/PSAddInManager.h"
#include "platform/win32/com/ComPtr.h"

namespace brevon::win32 {

class AddInManagerAdapter final : public AddInManager {
  public:
    // `moduleHandle` is the add-in DLL's own instance; `addIn` is the add-in object's default
    // interface. Both COM references are held only until the adapter is destroyed.
    AddInManagerAdapter(IAddInManager& manager, HMODULE moduleHandle, IDispatch& addIn);

    void SetLauncherBitmap(std::int16_t bitmapId, std::int32_t cookie) override;
    std::shared_ptr<HostApplication> GetApplication() override;
    std::int32_t AddLauncher(const std::wstring& launcherText, const std::wstring& caption,
                             std::int32_t reserved, std::int32_t cookie) override;

  private:
    ComPtr<IAddInManager> manager_;
    HMODULE moduleHandle_;
    ComPtr<IDispatch> addIn_;
};

}  // namespace brevon::win32

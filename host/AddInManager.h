#pragma once
// The host's add-in manager, as the add-in calls it during connect.
#include <cstdint>
#include <memory>
#include <string>

#include "host/HostApplication.h"

namespace brevon {

class AddInManager {
  public:
    virtual ~AddInManager() = default;
    // The adapter adds the module's own instance handle and the add-in object itself.
    virtual void SetLauncherBitmap(std::int16_t bitmapId, std::int32_t cookie) = 0;
    // Fails when the object handed out does not offer the host's application interface.
    virtual std::shared_ptr<HostApplication> GetApplication() = 0;
    virtual std::int32_t AddLauncher(const std::wstring& launcherText, const std::wstring& caption,
                                     std::int32_t reserved, std::int32_t cookie) = 0;
};

}  // namespace brevon

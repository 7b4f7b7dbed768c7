#include "host/win32/AddInManagerAdapter.h"

#include "platform/win32/com/Dispatch.h"
#include "host/win32/HostApplicationAdapter.h"
#include "host/win32/HostIdentifiers.h"
#include "core/Failure.h"
#include "core/Held.h"

namespace brevon::win32 {

AddInManagerAdapter::AddInManagerAdapter(IAddInManager& manager, HMODULE moduleHandle,
                                         IDispatch& addIn)
    : manager_(&manager), moduleHandle_(moduleHandle), addIn_(&addIn) {}

void AddInManagerAdapter::SetLauncherBitmap(std::int16_t bitmapId, std::int32_t cookie) {
    // The host takes the module handle as a 32-bit number.
    const auto handle = static_cast<long>(reinterpret_cast<LONG_PTR>(moduleHandle_));
    Check(manager_->SetLauncherBitmap(handle, addIn_.Get(), I2Argument(bitmapId), cookie));
}

std::shared_ptr<HostApplication> AddInManagerAdapter::GetApplication() {
    ComPtr<IDispatch> handedOut;
    Check(manager_->GetApplication(handedOut.Put()));
    if (!handedOut) Fail(kObjectNotSet);
    ComPtr<IDispatch> application;
    Check(handedOut.QueryInterface(kHostApplicationIid, application));
    return std::make_shared<HostApplicationAdapter>(Require(application));
}

std::int32_t AddInManagerAdapter::AddLauncher(const std::wstring& launcherText,
                                              const std::wstring& caption, std::int32_t reserved,
                                              std::int32_t cookie) {
    const Bstr text(launcherText);
    const Bstr title(caption);
    long result = 0;
    Check(manager_->AddLauncher(text.Get(), title.Get(), reserved, cookie, &result));
    return static_cast<std::int32_t>(result);
}

}  // namespace brevon::win32

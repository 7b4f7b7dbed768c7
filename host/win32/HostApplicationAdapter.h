#pragma once
// The host application object, reached by member name through its application interface.
#include <oaidl.h>

#include "host/HostApplication.h"
#include "platform/win32/com/ComPtr.h"

namespace brevon::win32 {

class HostApplicationAdapter final : public HostApplication {
  public:
    // `application` is the host's application interface (an IDispatch); it is held until
    // the adapter is destroyed.
    explicit HostApplicationAdapter(IDispatch& application);

    bool HasActiveDocument() override;
    std::wstring ActiveDocumentName() override;
    void OpenDocument(const std::wstring& path) override;
    void RunCommand(std::int32_t command) override;

  private:
    ComPtr<IDispatch> application_;
};

}  // namespace brevon::win32

#pragma once
// The host application object, as the part-change handler uses it. Each call asks the
// host afresh; no document object outlives the call.
#include <cstdint>
#include <string>

namespace brevon {

class HostApplication {
  public:
    virtual ~HostApplication() = default;
    // `ActiveDocument`, tested for nothing and released at once.
    virtual bool HasActiveDocument() = 0;
    // `ActiveDocument` again, then its `Name`. Fails when no document is active.
    virtual std::wstring ActiveDocumentName() = 0;
    // `Documents`, then `Open` with the path alone; the document and collection are released.
    virtual void OpenDocument(const std::wstring& path) = 0;
    virtual void RunCommand(std::int32_t command) = 0;
};

}  // namespace brevon

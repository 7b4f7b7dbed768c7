#include "tools/soak/SoakHost.h"

#include "core/Failure.h"
#include "platform/win32/com/Dispatch.h"

namespace brevon::soak {
namespace {

constexpr LONG kOwnManagerReferences = 2;  // IAddInManager and IStandInHost

}  // namespace

SoakHost::SoakHost() {
    Check(CoCreateInstance(CLSID_StandInAddInManager, nullptr, CLSCTX_INPROC_SERVER,
                           IID_IAddInManager, manager_.PutVoid()));
    Check(manager_.As(host_));
    CLSID addInClass{};
    Check(CLSIDFromProgID(L"DI4300BrevonAddIn.cBrevon", &addInClass));
    Check(CoCreateInstance(addInClass, nullptr, CLSCTX_INPROC_SERVER, IID_IPowerSolutionAddIn,
                           addIn_.PutVoid()));
}

SoakHost::~SoakHost() = default;

HRESULT SoakHost::Connect(LONG cookie) {
    VARIANT_BOOL answer = VARIANT_FALSE;
    const HRESULT status = addIn_->OnConnect(manager_.Get(), VARIANT_TRUE, cookie, &answer);
    return SUCCEEDED(status) && answer != VARIANT_TRUE ? E_UNEXPECTED : status;
}

HRESULT SoakHost::Disconnect() {
    return addIn_->OnDisconnect(VARIANT_TRUE);
}

void SoakHost::ClearLog() {
    Check(host_->ClearLog());
}

std::vector<std::wstring> SoakHost::Log() {
    return standin::ReadLog(*host_.Get());
}

LONG SoakHost::LogSize() {
    LONG count = 0;
    Check(host_->get_CallCount(&count));
    return count;
}

LONG SoakHost::EventsFired() {
    LONG count = 0;
    Check(host_->get_EventsFired(&count));
    return count;
}

HRESULT SoakHost::LastEventStatus() {
    LONG status = 0;
    Check(host_->get_LastEventStatus(&status));
    return status;
}

void SoakHost::SetActiveDocument(const std::wstring& name) {
    const win32::Bstr text(name);
    Check(host_->SetActiveDocument(text.Get()));
}

LONG SoakHost::HeldOnHost() {
    LONG held = 0;
    for (const StandInObject which :
         {StandInObjectAddInManager, StandInObjectApplication, StandInObjectDocuments,
          StandInObjectDocument, StandInObjectFileWatcher, StandInObjectWatcherSink}) {
        held += standin::OutstandingReferences(*host_.Get(), which);
    }
    return held - kOwnManagerReferences;
}

}  // namespace brevon::soak

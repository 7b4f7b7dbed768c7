#include "tests/wine/support/HostObserver.h"

#include <utility>

#include "core/Failure.h"
#include "platform/win32/com/Dispatch.h"

namespace brevon::testing {

HostObserver::HostObserver(Journal& journal, Listener listener) noexcept
    : journal_(&journal), listener_(std::move(listener)) {}

void HostObserver::Detach() noexcept {
    journal_ = nullptr;
    listener_ = nullptr;
}

HRESULT HostObserver::OnCall(BSTR line) noexcept {
    return Record(Sighting::Kind::Call, line);
}

HRESULT HostObserver::OnEvent(BSTR line) noexcept {
    return Record(Sighting::Kind::Event, line);
}

HRESULT HostObserver::Record(Sighting::Kind kind, BSTR line) noexcept {
    try {
        if (!journal_) return S_OK;
        const Sighting sighting{kind, win32::TextOfBstr(line), {}, BoxIcon::None, 0};
        journal_->Add(sighting);
        if (listener_) listener_(sighting);
        return S_OK;
    } catch (...) {
        return StatusOfCurrentException();
    }
}

}  // namespace brevon::testing

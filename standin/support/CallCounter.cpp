#include "standin/support/CallCounter.h"

#include <objbase.h>

#include <utility>

namespace standin {

bool CallCounter::FailCall(LONG call, HRESULT status) {
    if (call < 0 || SUCCEEDED(status)) return false;
    std::wstring none;
    const std::lock_guard lock(mutex_);
    counted_ = 0;
    failAt_ = call;
    status_ = status;
    failed_ = S_OK;
    failedCall_.swap(none);
    return true;
}

HRESULT CallCounter::Next() noexcept {
    const std::lock_guard lock(mutex_);
    if (++counted_ != failAt_) return S_OK;
    failed_ = status_;
    return status_;
}

void CallCounter::NameFailed(std::wstring call) noexcept {
    const std::lock_guard lock(mutex_);
    failedCall_ = std::move(call);
}

LONG CallCounter::Counted() const {
    const std::lock_guard lock(mutex_);
    return counted_;
}

HRESULT CallCounter::FailedStatus() const {
    const std::lock_guard lock(mutex_);
    return failed_;
}

std::wstring CallCounter::FailedCall() const {
    const std::lock_guard lock(mutex_);
    return failedCall_;
}

std::wstring QueryDetail(REFIID iid) {
    wchar_t text[40] = {};
    StringFromGUID2(iid, text, 40);
    return L"(" + std::wstring(text) + L")";
}

}  // namespace standin

#include "FakeDispatch.h"

#include <oleauto.h>

#include "core/Failure.h"

namespace brevon::testing {

RecordedVariant::RecordedVariant(const VARIANT& value) {
    VariantCopy(value_.Put(), const_cast<VARIANT*>(&value));
}

std::wstring RecordedVariant::Text() const {
    if (Type() != VT_BSTR || !Get().bstrVal) return L"<not a text>";
    return win32::TextOfBstr(Get().bstrVal);
}

void FakeDispatch::Member(const std::wstring& name, Handler handler) {
    for (Entry& entry : members_) {
        if (entry.name == name) {
            entry.handler = std::move(handler);
            return;
        }
    }
    members_.push_back({name, std::move(handler)});
}

HRESULT FakeDispatch::QueryOther(REFIID iid, void** object) noexcept {
    for (const IID& granted : granted_) {
        if (IsEqualIID(iid, granted)) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
    }
    return E_NOINTERFACE;
}

HRESULT FakeDispatch::GetTypeInfoCount(UINT* count) noexcept {
    *count = 0;
    return S_OK;
}

HRESULT FakeDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept {
    *info = nullptr;
    return E_NOTIMPL;
}

HRESULT FakeDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                    DISPID* ids) noexcept {
    HRESULT status = S_OK;
    for (UINT index = 0; index < count; ++index) {
        ids[index] = DISPID_UNKNOWN;
        for (std::size_t member = 0; member < members_.size(); ++member) {
            if (_wcsicmp(members_[member].name.c_str(), names[index]) == 0) {
                ids[index] = static_cast<DISPID>(100 + member);
            }
        }
        if (ids[index] == DISPID_UNKNOWN) status = DISP_E_UNKNOWNNAME;
    }
    return status;
}

HRESULT FakeDispatch::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                             VARIANT* result, EXCEPINFO* exception, UINT*) noexcept {
    try {
        const auto index = static_cast<std::size_t>(id - 100);
        if (id < 100 || index >= members_.size()) return DISP_E_MEMBERNOTFOUND;
        RecordedCall call{members_[index].name, flags, {}};
        for (UINT argument = parameters ? parameters->cArgs : 0; argument > 0; --argument) {
            call.arguments.emplace_back(parameters->rgvarg[argument - 1]);
        }
        calls_.push_back(call);
        win32::Variant answer;
        EXCEPINFO raised{};
        const HRESULT status = members_[index].handler(call.arguments, answer.Get(), raised);
        if (result) *result = answer.Detach();
        if (exception) *exception = raised;
        return status;
    } catch (...) {
        return StatusOfCurrentException();
    }
}

FakeDispatch::Handler Returns(IDispatch* object) {
    return [object](const std::vector<RecordedVariant>&, VARIANT& result, EXCEPINFO&) {
        result.vt = VT_DISPATCH;
        result.pdispVal = win32::ComPtr<IDispatch>(object).Detach();
        return S_OK;
    };
}

FakeDispatch::Handler ReturnsText(const std::wstring& text) {
    return [text](const std::vector<RecordedVariant>&, VARIANT& result, EXCEPINFO&) {
        result.vt = VT_BSTR;
        result.bstrVal = win32::Bstr(text).Detach();
        return S_OK;
    };
}

FakeDispatch::Handler ReturnsNothing() {
    return [](const std::vector<RecordedVariant>&, VARIANT&, EXCEPINFO&) { return S_OK; };
}

FakeDispatch::Handler Raises(HRESULT code) {
    return [code](const std::vector<RecordedVariant>&, VARIANT&, EXCEPINFO& exception) {
        exception.scode = code;
        return DISP_E_EXCEPTION;
    };
}

}  // namespace brevon::testing

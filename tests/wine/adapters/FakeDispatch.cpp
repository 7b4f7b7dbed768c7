#include "FakeDispatch.h"

#include <oleauto.h>

namespace brevon::testing {

RecordedVariant::RecordedVariant(const VARIANT& value) {
    VariantInit(&value_);
    VariantCopy(&value_, const_cast<VARIANT*>(&value));
}

RecordedVariant::RecordedVariant(const RecordedVariant& other) : RecordedVariant(other.value_) {}

RecordedVariant::~RecordedVariant() {
    VariantClear(&value_);
}

std::wstring RecordedVariant::Text() const {
    if (value_.vt != VT_BSTR || !value_.bstrVal) return L"<not a text>";
    return std::wstring(value_.bstrVal, SysStringLen(value_.bstrVal));
}

FakeDispatch::FakeDispatch() = default;
FakeDispatch::~FakeDispatch() = default;

void FakeDispatch::Member(const std::wstring& name, Handler handler) {
    for (Entry& entry : members_)
        if (entry.name == name) {
            entry.handler = std::move(handler);
            return;
        }
    members_.push_back({name, std::move(handler)});
}

HRESULT FakeDispatch::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    bool known = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch);
    for (const IID& granted : granted_) known = known || IsEqualIID(iid, granted);
    if (!known) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

HRESULT FakeDispatch::GetTypeInfoCount(UINT* count) {
    *count = 0;
    return S_OK;
}

HRESULT FakeDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    *info = nullptr;
    return E_NOTIMPL;
}

HRESULT FakeDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    HRESULT status = S_OK;
    for (UINT index = 0; index < count; ++index) {
        ids[index] = DISPID_UNKNOWN;
        for (std::size_t member = 0; member < members_.size(); ++member)
            if (_wcsicmp(members_[member].name.c_str(), names[index]) == 0)
                ids[index] = static_cast<DISPID>(100 + member);
        if (ids[index] == DISPID_UNKNOWN) status = DISP_E_UNKNOWNNAME;
    }
    return status;
}

HRESULT FakeDispatch::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                             VARIANT* result, EXCEPINFO* exception, UINT*) {
    const auto index = static_cast<std::size_t>(id - 100);
    if (id < 100 || index >= members_.size()) return DISP_E_MEMBERNOTFOUND;
    RecordedCall call{members_[index].name, flags, {}};
    for (UINT argument = parameters ? parameters->cArgs : 0; argument > 0; --argument)
        call.arguments.emplace_back(parameters->rgvarg[argument - 1]);
    calls_.push_back(call);
    VARIANT answer;
    VariantInit(&answer);
    EXCEPINFO raised{};
    const HRESULT status = members_[index].handler(call.arguments, answer, raised);
    if (result)
        *result = answer;
    else
        VariantClear(&answer);
    if (exception) *exception = raised;
    return status;
}

FakeDispatch::Handler Returns(IDispatch* object) {
    return [object](const std::vector<RecordedVariant>&, VARIANT& result, EXCEPINFO&) {
        result.vt = VT_DISPATCH;
        result.pdispVal = object;
        if (object) object->AddRef();
        return S_OK;
    };
}

FakeDispatch::Handler ReturnsText(const std::wstring& text) {
    return [text](const std::vector<RecordedVariant>&, VARIANT& result, EXCEPINFO&) {
        result.vt = VT_BSTR;
        result.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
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

#include "platform/win32/com/Dispatch.h"

#include <oleauto.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/Failure.h"

namespace brevon::win32 {

namespace {

// A VARIANT of `type` that `fill` gives its value; it owns nothing.
template <typename Fill>
VARIANT Argument(VARTYPE type, Fill fill) noexcept {
    VARIANT value;
    VariantInit(&value);
    value.vt = type;
    fill(value);
    return value;
}

// A raised error tells its code in the exception record; fill it in if it was deferred.
HRESULT StatusOfException(EXCEPINFO& info) noexcept {
    if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    if (FAILED(info.scode)) return info.scode;
    if (info.wCode != 0) return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, info.wCode);
    return DISP_E_EXCEPTION;
}

Variant Invoke(IDispatch& object, const wchar_t* name, WORD flags,
               std::initializer_list<VARIANT> arguments) {
    const DISPID member = MemberId(object, name);
    // DISPPARAMS wants the last argument first.
    std::vector<VARIANT> reversed(arguments.begin(), arguments.end());
    std::reverse(reversed.begin(), reversed.end());
    DISPPARAMS parameters{};
    parameters.rgvarg = reversed.empty() ? nullptr : reversed.data();
    parameters.cArgs = static_cast<UINT>(reversed.size());
    EXCEPINFO exception{};
    UINT argumentError = 0;
    Variant result;
    HRESULT status = object.Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters,
                                   result.Put(), &exception, &argumentError);
    if (status == DISP_E_EXCEPTION) status = StatusOfException(exception);
    Check(status);
    return result;
}

Variant Converted(const Variant& value, VARTYPE type) {
    Variant result;
    Check(VariantChangeType(result.Put(), const_cast<VARIANT*>(&value.Get()), 0, type));
    return result;
}

}  // namespace

Bstr::Bstr(const std::wstring& text)
    : Unique(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
    if (!Get()) Fail(kOutOfMemory);
}

std::wstring TextOfBstr(BSTR value) {
    return value ? std::wstring(value, SysStringLen(value)) : std::wstring();
}

VARIANT TextArgument(const Bstr& text) noexcept {
    return Argument(VT_BSTR, [&](VARIANT& value) { value.bstrVal = text.Get(); });
}

VARIANT I4Argument(std::int32_t number) noexcept {
    return Argument(VT_I4, [&](VARIANT& value) { value.lVal = number; });
}

VARIANT I2Argument(std::int16_t number) noexcept {
    return Argument(VT_I2, [&](VARIANT& value) { value.iVal = number; });
}

VARIANT BoolArgument(bool flag) noexcept {
    return Argument(VT_BOOL,
                    [&](VARIANT& value) { value.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE; });
}

DISPID MemberId(IDispatch& object, const wchar_t* name) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID member = DISPID_UNKNOWN;
    Check(object.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member));
    return member;
}

Variant GetProperty(IDispatch& object, const wchar_t* name) {
    return Invoke(object, name, DISPATCH_PROPERTYGET, {});
}

Variant CallMethod(IDispatch& object, const wchar_t* name,
                   std::initializer_list<VARIANT> arguments) {
    return Invoke(object, name, DISPATCH_METHOD, arguments);
}

ComPtr<IDispatch> ObjectOf(const Variant& value) {
    const VARIANT& v = value.Get();
    switch (v.vt) {
        case VT_EMPTY:
        case VT_NULL:
            return nullptr;
        case VT_DISPATCH:
            return ComPtr<IDispatch>(v.pdispVal);
        case VT_UNKNOWN: {
            if (!v.punkVal) return nullptr;
            ComPtr<IDispatch> object;
            Check(ComPtr<IUnknown>(v.punkVal).QueryInterface(IID_IDispatch, object));
            return object;
        }
        default:
            Fail(DISP_E_TYPEMISMATCH);
    }
}

std::wstring TextOf(const Variant& value) {
    return TextOfBstr(Converted(value, VT_BSTR).Get().bstrVal);
}

bool BoolOf(const Variant& value) {
    return Converted(value, VT_BOOL).Get().boolVal != VARIANT_FALSE;
}

}  // namespace brevon::win32

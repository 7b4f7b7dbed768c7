#include "standin/host/CallText.h"

#include <cwchar>
#include <iterator>

namespace standin {
namespace {

const wchar_t* TypeName(VARTYPE type) {
    static const struct {
        VARTYPE type;
        const wchar_t* name;
    } kNames[] = {
        {VT_EMPTY, L"VT_EMPTY"},     {VT_NULL, L"VT_NULL"},
        {VT_I2, L"VT_I2"},           {VT_I4, L"VT_I4"},
        {VT_R4, L"VT_R4"},           {VT_R8, L"VT_R8"},
        {VT_CY, L"VT_CY"},           {VT_DATE, L"VT_DATE"},
        {VT_BSTR, L"VT_BSTR"},       {VT_DISPATCH, L"VT_DISPATCH"},
        {VT_ERROR, L"VT_ERROR"},     {VT_BOOL, L"VT_BOOL"},
        {VT_VARIANT, L"VT_VARIANT"}, {VT_UNKNOWN, L"VT_UNKNOWN"},
        {VT_DECIMAL, L"VT_DECIMAL"}, {VT_I1, L"VT_I1"},
        {VT_UI1, L"VT_UI1"},         {VT_UI2, L"VT_UI2"},
        {VT_UI4, L"VT_UI4"},         {VT_I8, L"VT_I8"},
        {VT_UI8, L"VT_UI8"},         {VT_INT, L"VT_INT"},
        {VT_UINT, L"VT_UINT"},
    };
    for (const auto& entry : kNames) {
        if (entry.type == type) return entry.name;
    }
    return nullptr;
}

std::wstring TypeText(VARTYPE type) {
    std::wstring text = (type & VT_BYREF) ? L"VT_BYREF|" : L"";
    if (const wchar_t* name = TypeName(type & ~VT_BYREF)) return text + name;
    wchar_t number[16];
    swprintf(number, std::size(number), L"VT_%u", static_cast<unsigned>(type & ~VT_BYREF));
    return text + number;
}

std::wstring ValueText(const VARIANT& value) {
    switch (V_VT(&value)) {
        case VT_EMPTY:
        case VT_NULL:
            return L"";
        case VT_BSTR:
            return L" " + QuotedText(V_BSTR(&value));
        case VT_DISPATCH:
        case VT_UNKNOWN:
            return V_UNKNOWN(&value) ? L" object" : L" nothing";
        case VT_ERROR:
            return L" " + HexText(static_cast<unsigned long>(V_ERROR(&value)));
        default:
            break;
    }
    VARIANT text;
    VariantInit(&text);
    if (FAILED(
            VariantChangeTypeEx(&text, const_cast<VARIANT*>(&value), LOCALE_INVARIANT, 0, VT_BSTR)))
        return L" ?";
    std::wstring result = L" " + std::wstring(V_BSTR(&text), SysStringLen(V_BSTR(&text)));
    VariantClear(&text);
    return result;
}

}  // namespace

std::wstring QuotedText(BSTR text) {
    return L"\"" + std::wstring(text ? text : L"", text ? SysStringLen(text) : 0) + L"\"";
}

std::wstring HexText(unsigned long value) {
    wchar_t text[16];
    swprintf(text, std::size(text), L"0x%08lX", value);
    return text;
}

std::wstring VariantText(const VARIANT& value) {
    if (V_VT(&value) == VT_ERROR && V_ERROR(&value) == DISP_E_PARAMNOTFOUND) return L"missing";
    if (!(V_VT(&value) & VT_BYREF)) return TypeText(V_VT(&value)) + ValueText(value);
    VARIANT target;
    VariantInit(&target);
    if (FAILED(VariantCopyInd(&target, const_cast<VARIANT*>(&value))))
        return TypeText(V_VT(&value)) + L" ?";
    std::wstring result = TypeText(V_VT(&value)) + ValueText(target);
    VariantClear(&target);
    return result;
}

}  // namespace standin

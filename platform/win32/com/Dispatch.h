#pragma once
// Late-bound calls by member name through IDispatch, checked: any failure is thrown at once
// as brevon::Failure carrying the status (the raised error's code for DISP_E_EXCEPTION).
#include <oaidl.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/Unique.h"

namespace brevon::win32 {

using BstrTraits = HandleTraits<BSTR, SysFreeString>;

// An owned BSTR; embedded zeros are kept.
class Bstr : public Unique<BstrTraits> {
  public:
    using Unique::Unique;
    // A copy of `text`. Throws brevon::Failure when out of memory.
    explicit Bstr(const std::wstring& text);
    // A literal is no BSTR to take over: copy it through the constructor above.
    Bstr(const wchar_t*) = delete;
};

std::wstring TextOfBstr(BSTR value);

// An owned VARIANT, cleared when it goes.
using Variant = UniqueVariant;

// Arguments that borrow their content: they live as long as the call's full expression.
VARIANT TextArgument(const Bstr& text) noexcept;
VARIANT I4Argument(std::int32_t value) noexcept;
VARIANT I2Argument(std::int16_t value) noexcept;
VARIANT BoolArgument(bool value) noexcept;

DISPID MemberId(IDispatch& object, const wchar_t* name);
Variant GetProperty(IDispatch& object, const wchar_t* name);
// Arguments in their natural order, first one first.
Variant CallMethod(IDispatch& object, const wchar_t* name,
                   std::initializer_list<VARIANT> arguments = {});

// The object a result holds: nothing for VT_EMPTY, VT_NULL and a null object; a value that is
// not an object fails with DISP_E_TYPEMISMATCH.
ComPtr<IDispatch> ObjectOf(const Variant& value);
// Coerced as the runtime would (VariantChangeType); a value that does not convert fails.
std::wstring TextOf(const Variant& value);
bool BoolOf(const Variant& value);

}  // namespace brevon::win32

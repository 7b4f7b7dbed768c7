#pragma once
// How the stand-in host writes the arguments of a call into its log.
#include <windows.h>

#include <oaidl.h>

#include <string>

namespace standin {

// A text argument in double quotes, exactly as passed (a null BSTR reads as empty).
std::wstring QuotedText(BSTR text);
// "VT_I2 101", "VT_BSTR \"101\"", "VT_DISPATCH nothing", "VT_EMPTY"; an optional argument
// left out reads "missing".
std::wstring VariantText(const VARIANT& value);
// "0x8000FFFF"
std::wstring HexText(unsigned long value);

}  // namespace standin

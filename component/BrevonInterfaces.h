#pragma once
// The class's default interface `_cBrevon`, as its type library describes it: dual, one
// text property `sBvnPath`.
#include <windows.h>

#include <oaidl.h>

namespace brevon {

inline constexpr IID IID__cBrevon = {
    0xFFFE4DAE, 0x5E76, 0x4552, {0x90, 0xEE, 0xF2, 0x5F, 0xF2, 0x32, 0x23, 0xA8}};
// Dispatch identifier of `sBvnPath`, for both accessors.
inline constexpr DISPID kDispIdBvnPath = 0x4003000B;

struct _cBrevon : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_sBvnPath(BSTR* sBvnPath) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_sBvnPath(BSTR sBvnPath) = 0;
};

}  // namespace brevon

__CRT_UUID_DECL(brevon::_cBrevon, 0xFFFE4DAE, 0x5E76, 0x4552, 0x90, 0xEE, 0xF2, 0x5F, 0xF2, 0x32,
                0x23, 0xA8)

#pragma once
// The class's default interface `_cBrevon`, as its type library describes it: dual, one
// text property `sBvnPath`.
#include <windows.h>

#include <oaidl.h>

#include "identity/Identity.h"

namespace brevon {

inline constexpr IID IID__cBrevon = BREVON_INTERFACE_ID_INITIALIZER;
// Dispatch identifier of `sBvnPath`, for both accessors.
inline constexpr DISPID kDispIdBvnPath = 0x4003000B;

struct _cBrevon : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_sBvnPath(BSTR* sBvnPath) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_sBvnPath(BSTR sBvnPath) = 0;
};

}  // namespace brevon

// The numbers come in one macro, so they are expanded before __CRT_UUID_DECL counts them.
#define BREVON_UUID_DECL(type, ...) __CRT_UUID_DECL(type, __VA_ARGS__)
BREVON_UUID_DECL(brevon::_cBrevon, BREVON_INTERFACE_ID_NUMBERS)
#undef BREVON_UUID_DECL

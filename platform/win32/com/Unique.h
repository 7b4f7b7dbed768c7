#pragma once
// One owner for every kind of handle the code keeps (after wil::unique_any): the traits say
// what an empty value is and how a value is let go.
#include <windows.h>

#include <oleauto.h>

#include <utility>

namespace brevon::win32 {

template <typename Traits>
class Unique {
  public:
    using Type = typename Traits::Type;

    Unique() noexcept : value_(Traits::Empty()) {}
    // Takes over a value that the caller owns.
    explicit Unique(Type value) noexcept : value_(value) {}
    Unique(Unique&& other) noexcept : value_(std::exchange(other.value_, Traits::Empty())) {}
    Unique& operator=(Unique&& other) noexcept {
        if (this != &other) {
            Close();
            value_ = std::exchange(other.value_, Traits::Empty());
        }
        return *this;
    }
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;
    ~Unique() { Close(); }

    Type& Get() noexcept { return value_; }
    const Type& Get() const noexcept { return value_; }
    explicit operator bool() const noexcept { return Traits::Holds(value_); }

    // For an out-parameter: lets go of what is held and hands out the slot.
    Type* Put() noexcept {
        Close();
        return &value_;
    }
    // Gives up ownership without letting go.
    Type Detach() noexcept { return std::exchange(value_, Traits::Empty()); }
    void Reset(Type value = Traits::Empty()) noexcept {
        Close();
        value_ = value;
    }

  private:
    void Close() noexcept {
        if (Traits::Holds(value_)) Traits::Close(value_);
        value_ = Traits::Empty();
    }

    Type value_;
};

// Traits of a handle that is let go by one call and is empty when it equals `Invalid`: null
// for most, INVALID_HANDLE_VALUE (-1) for a file's and a search's.
template <typename T, auto CloseFunction, INT_PTR Invalid = 0>
struct HandleTraits {
    using Type = T;
    static Type Empty() noexcept { return reinterpret_cast<Type>(Invalid); }
    static bool Holds(const Type& value) noexcept { return value != Empty(); }
    static void Close(Type& value) noexcept { CloseFunction(value); }
};

struct VariantTraits {
    using Type = VARIANT;
    static Type Empty() noexcept {
        VARIANT value;
        VariantInit(&value);
        return value;
    }
    static bool Holds(const Type& value) noexcept { return value.vt != VT_EMPTY; }
    static void Close(Type& value) noexcept { VariantClear(&value); }
};

inline void DeleteGdiObject(HGDIOBJ object) noexcept {
    DeleteObject(object);
}
inline void CloseKey(HKEY key) noexcept {
    RegCloseKey(key);
}
inline void CloseKernelHandle(HANDLE handle) noexcept {
    CloseHandle(handle);
}
inline void CloseSearch(HANDLE search) noexcept {
    FindClose(search);
}
inline constexpr INT_PTR kInvalidHandle = -1;  // INVALID_HANDLE_VALUE
inline void FreeLocalMemory(void* memory) noexcept {
    LocalFree(memory);
}

using UniqueKey = Unique<HandleTraits<HKEY, CloseKey>>;
using UniqueFont = Unique<HandleTraits<HFONT, DeleteGdiObject>>;
using UniquePen = Unique<HandleTraits<HPEN, DeleteGdiObject>>;
using UniqueBrush = Unique<HandleTraits<HBRUSH, DeleteGdiObject>>;
using UniqueBitmap = Unique<HandleTraits<HBITMAP, DeleteGdiObject>>;
// A kernel object's handle (event, thread, file mapping); not a file's, whose empty value
// is INVALID_HANDLE_VALUE.
using UniqueHandle = Unique<HandleTraits<HANDLE, CloseKernelHandle>>;
// A file's or a folder's handle from CreateFile.
using UniqueFile = Unique<HandleTraits<HANDLE, CloseKernelHandle, kInvalidHandle>>;
using UniqueFindHandle = Unique<HandleTraits<HANDLE, CloseSearch, kInvalidHandle>>;
// Memory the system allocated for the caller with LocalAlloc (a converted security
// identifier, a formatted message), as the pointer type it comes as.
template <typename Pointer>
using UniqueLocal = Unique<HandleTraits<Pointer, FreeLocalMemory>>;
using UniqueVariant = Unique<VariantTraits>;

// Selects a GDI object into a device context and puts the previous one back when it goes.
// It owns neither: the object's owner deletes it after this guard has gone.
class SelectedInto {
  public:
    SelectedInto(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(SelectObject(dc, object)) {}
    SelectedInto(const SelectedInto&) = delete;
    SelectedInto& operator=(const SelectedInto&) = delete;
    ~SelectedInto() {
        if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }

  private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace brevon::win32

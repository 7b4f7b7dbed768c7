#pragma once
// Owns one counted reference to a COM interface, so that no release is written by hand.
// Not WRL's or WIL's: WIL's headers do not build with this mingw-w64, and mingw-w64's WRL
// `Attach` adds a reference where Microsoft's takes one over, so the same code leaks or not.
#include <unknwn.h>

#include <cstddef>
#include <utility>

namespace brevon::win32 {

template <typename T>
class ComPtr {
  public:
    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    // Shares the caller's reference: the pointer is AddRef'd.
    explicit ComPtr(T* pointer) noexcept : pointer_(pointer) { AddRef(); }
    ComPtr(const ComPtr& other) noexcept : pointer_(other.pointer_) { AddRef(); }
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    // A pointer to a derived class or to an interface it implements.
    template <typename U>
    ComPtr(ComPtr<U> other) noexcept : pointer_(other.Detach()) {}
    ~ComPtr() { Release(); }

    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(pointer_, other.pointer_);
        return *this;
    }

    // Takes over a reference that the caller already owns: never adds one.
    static ComPtr Attach(T* pointer) noexcept {
        ComPtr result;
        result.pointer_ = pointer;
        return result;
    }

    T* Get() const noexcept { return pointer_; }
    T* operator->() const noexcept { return pointer_; }
    T& operator*() const noexcept { return *pointer_; }
    explicit operator bool() const noexcept { return pointer_ != nullptr; }

    // For out-parameters: drops what is held and hands out the slot.
    T** Put() noexcept {
        Release();
        return &pointer_;
    }
    void** PutVoid() noexcept { return reinterpret_cast<void**>(Put()); }

    T* Detach() noexcept { return std::exchange(pointer_, nullptr); }
    void Reset() noexcept { Release(); }

    // Hands a new reference out through an out-parameter (null stays null).
    template <typename U>
    HRESULT CopyTo(U** out) const noexcept {
        if (!out) return E_POINTER;
        *out = pointer_;
        AddRef();
        return S_OK;
    }

    // Asks for another interface of the same object; the status of QueryInterface.
    template <typename U>
    HRESULT QueryInterface(REFIID iid, ComPtr<U>& result) const noexcept {
        if (!pointer_) return E_POINTER;
        const HRESULT status = pointer_->QueryInterface(iid, result.PutVoid());
        // A refusal must leave nothing behind, whatever the object wrote into the slot.
        if (FAILED(status)) result.Detach();
        return status;
    }
    // The same for an interface that names its identifier.
    template <typename U>
    HRESULT As(ComPtr<U>& result) const noexcept {
        return QueryInterface(__uuidof(U), result);
    }

  private:
    void AddRef() const noexcept {
        if (pointer_) pointer_->AddRef();
    }
    void Release() noexcept {
        if (T* old = std::exchange(pointer_, nullptr)) old->Release();
    }

    T* pointer_ = nullptr;
};

}  // namespace brevon::win32

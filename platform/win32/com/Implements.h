#pragma once
// IUnknown, written once for every COM class of ours (after C++/WinRT's `implements`):
//   class Sink final : public Implements<Sink, IDispatch> { ... };
//   ComPtr<Sink> sink = Make<Sink>(arguments...);
// QueryInterface answers IUnknown, each listed interface and the interfaces they derive
// from (IDispatch for a dual one); a class answers further identifiers through
// `QueryOther`. The count is atomic, and the module stays loaded while an object lives.
//
// Hooks a class may define, public, in place of these defaults:
//   HRESULT BeforeQueryInterface(REFIID) noexcept  S_OK; a failure is QueryInterface's answer
//   void AfterAddRef(ULONG references) noexcept    nothing; gets the count after each AddRef
//   void AfterRelease(ULONG left) noexcept         deletes the object when `left` is zero
// Nothing of the object is touched after AfterRelease, which may end it. A class whose life
// is not its count's (a part of a larger whole, a member of another object, an object on the
// stack) starts with no reference, `Implements(kUnreferenced)`, and defines AfterRelease.
#include <unknwn.h>

#include <atomic>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/Failure.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/ModuleCount.h"

namespace brevon::win32 {

// The tag of an object that starts with no reference.
struct Unreferenced {};
inline constexpr Unreferenced kUnreferenced{};

template <typename Derived, typename... Interfaces>
class Implements : public Interfaces... {
    static_assert(sizeof...(Interfaces) > 0, "a COM class implements at least one interface");
    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;

  public:
    Implements(const Implements&) = delete;
    Implements& operator=(const Implements&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) noexcept override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (const HRESULT refused = Self().BeforeQueryInterface(iid); FAILED(refused)) {
            return refused;
        }
        if (iid == __uuidof(IUnknown)) {
            *object = static_cast<IUnknown*>(static_cast<First*>(this));
        } else if (!(FindInterface<Interfaces>(iid, object) || ...)) {
            // A derived class's own answer hands out its reference itself.
            return Self().QueryOther(iid, object);
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() noexcept override {
        const ULONG references = ++references_;
        Self().AfterAddRef(references);
        return references;
    }
    ULONG STDMETHODCALLTYPE Release() noexcept override {
        const ULONG left = --references_;
        Self().AfterRelease(left);
        return left;
    }

    // The references held on this object now; for tests and checks.
    ULONG References() const noexcept { return references_.load(); }

  protected:
    Implements() noexcept = default;
    explicit Implements(Unreferenced) noexcept : references_(0) {}
    ~Implements() = default;

  public:
    // Further identifiers a class answers: sets *object with a reference, or refuses. A
    // class that answers more declares its own, public.
    HRESULT QueryOther(REFIID, void**) noexcept { return E_NOINTERFACE; }

    // The hooks' defaults (see above).
    HRESULT BeforeQueryInterface(REFIID) noexcept { return S_OK; }
    void AfterAddRef(ULONG) noexcept {}
    void AfterRelease(ULONG left) noexcept {
        if (left == 0) delete static_cast<Derived*>(this);
    }

  private:
    Derived& Self() noexcept { return *static_cast<Derived*>(this); }

    template <typename Interface>
    bool FindInterface(REFIID iid, void** object) noexcept {
        if (iid == __uuidof(Interface)) {
            *object = static_cast<Interface*>(this);
            return true;
        }
        // A dual interface answers IDispatch too.
        if constexpr (std::is_base_of_v<IDispatch, Interface>) {
            if (iid == __uuidof(IDispatch)) {
                *object = static_cast<IDispatch*>(static_cast<Interface*>(this));
                return true;
            }
        }
        return false;
    }

    ModuleReference module_;
    std::atomic<ULONG> references_{1};
};

// A new object with its one reference in the pointer. Throws std::bad_alloc.
template <typename Class, typename... Arguments>
ComPtr<Class> Make(Arguments&&... arguments) {
    return ComPtr<Class>::Attach(new Class(std::forward<Arguments>(arguments)...));
}

// A new object handed out through `iid`: the status of its QueryInterface. No exception
// leaves it; the object goes when the caller's reference goes.
template <typename Class, typename... Arguments>
HRESULT MakeAs(REFIID iid, void** object, Arguments&&... arguments) noexcept {
    if (!object) return E_POINTER;
    *object = nullptr;
    try {
        Class* created = new Class(std::forward<Arguments>(arguments)...);
        const HRESULT status = created->QueryInterface(iid, object);
        created->Release();
        return status;
    } catch (...) {
        return StatusOfCurrentException();
    }
}

}  // namespace brevon::win32

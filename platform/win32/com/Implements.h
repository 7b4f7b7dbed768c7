#pragma once
// IUnknown, written once for every COM class of ours (after C++/WinRT's `implements`):
//   class Sink final : public Implements<Sink, IDispatch> { ... };
//   ComPtr<Sink> sink = Make<Sink>(arguments...);
// QueryInterface answers IUnknown, each listed interface and the interfaces they derive
// from (IDispatch for a dual one); a class answers further identifiers through
// `QueryOther`. The count is atomic, and the module stays loaded while an object lives.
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
        if (iid == __uuidof(IUnknown)) {
            *object = static_cast<IUnknown*>(static_cast<First*>(this));
        } else if (!(FindInterface<Interfaces>(iid, object) || ...)) {
            // A derived class's own answer hands out its reference itself.
            return static_cast<Derived*>(this)->QueryOther(iid, object);
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() noexcept override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() noexcept override {
        const ULONG left = --references_;
        if (left == 0) delete static_cast<Derived*>(this);
        return left;
    }

    // The references held on this object now; for tests and checks.
    ULONG References() const noexcept { return references_.load(); }

  protected:
    Implements() noexcept = default;
    ~Implements() = default;

  public:
    // Further identifiers a class answers: sets *object with a reference, or refuses. A
    // class that answers more declares its own, public.
    HRESULT QueryOther(REFIID, void**) noexcept { return E_NOINTERFACE; }

  private:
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

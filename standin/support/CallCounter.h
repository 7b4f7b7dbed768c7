#pragma once
// Counts the calls that clients make on a group of stand-in objects and makes the k-th fail,
// for a fault sweep: run a scenario with k = 1, 2, ... until the k-th call is never reached.
// A call is any method a client calls on an object of the group (QueryInterface and the
// IDispatch ones included) except AddRef and Release, which never fail. What the stand-in's
// own code calls on its objects (the members that Invoke runs, the query that hands out a new
// object) is not a client's call.
#include <windows.h>

#include <mutex>
#include <string>

namespace standin {

class CallCounter {
  public:
    // Numbers the calls from 1 again; the `call`-th fails with `status` (a failure code),
    // once. 0 fails none. False, and nothing changed, for a negative number or a success.
    bool FailCall(LONG call, HRESULT status);

    // A client's call of `method` on `object` ("Application", "QueryInterface"): S_OK, or
    // the status it is to fail with. `detail` (a callable answering std::wstring) adds the
    // arguments to the failed call's name; it is asked only for the call that fails.
    template <typename Detail>
    HRESULT Count(const wchar_t* object, const wchar_t* method, Detail&& detail) noexcept;
    HRESULT Count(const wchar_t* object, const wchar_t* method) noexcept {
        return Count(object, method, [] { return std::wstring(); });
    }

    // The calls counted since FailCall (since the group began, before any).
    LONG Counted() const;
    // What the failed call answered: S_OK until it has come.
    HRESULT FailedStatus() const;
    // "Application.GetIDsOfNames(RunCommand)"; empty until the failed call has come.
    std::wstring FailedCall() const;

    // While one lives, calls made on this thread are the stand-in's own and are not counted.
    class OwnCalls {
      public:
        OwnCalls() noexcept { ++depth_; }
        OwnCalls(const OwnCalls&) = delete;
        OwnCalls& operator=(const OwnCalls&) = delete;
        ~OwnCalls() { --depth_; }
    };

  private:
    // Numbers one client's call: the status it is to fail with, or S_OK.
    HRESULT Next() noexcept;
    void NameFailed(std::wstring call) noexcept;

    static inline thread_local int depth_ = 0;
    mutable std::mutex mutex_;
    LONG counted_ = 0;
    LONG failAt_ = 0;
    HRESULT status_ = S_OK;
    HRESULT failed_ = S_OK;
    std::wstring failedCall_;
};

template <typename Detail>
HRESULT CallCounter::Count(const wchar_t* object, const wchar_t* method, Detail&& detail) noexcept {
    if (depth_ > 0) return S_OK;
    const HRESULT status = Next();
    if (SUCCEEDED(status)) return S_OK;
    try {
        NameFailed(std::wstring(object) + L"." + method + detail());
    } catch (...) {
        // The call fails all the same, unnamed.
    }
    return status;
}

// "({00020400-0000-0000-C000-000000000046})": the identifier a failed query asked for.
std::wstring QueryDetail(REFIID iid);

}  // namespace standin

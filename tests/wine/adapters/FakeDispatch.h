#pragma once
// A scriptable stand-in for a host object: members by name, each answered by a handler, every
// call recorded with its flags and arguments, and its reference count open to the test.
//
//   ComPtr<FakeDispatch> application = Make<FakeDispatch>();   // the test's one reference
//   application->Member(L"RunCommand", ReturnsNothing());
//   ...
//   EXPECT_EQ(application->References(), 1u);                  // nothing else holds it
#include <oaidl.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/com/Dispatch.h"
#include "platform/win32/com/Implements.h"

namespace brevon::testing {

// A VARIANT copied deeply (VariantCopy) so that it survives the call it came with.
class RecordedVariant {
  public:
    explicit RecordedVariant(const VARIANT& value);
    RecordedVariant(const RecordedVariant& other) : RecordedVariant(other.Get()) {}
    RecordedVariant& operator=(const RecordedVariant&) = delete;
    const VARIANT& Get() const { return value_.Get(); }
    VARTYPE Type() const { return value_.Get().vt; }
    std::wstring Text() const;  // the BSTR of a VT_BSTR

  private:
    win32::Variant value_;
};

struct RecordedCall {
    std::wstring member;
    WORD flags;
    std::vector<RecordedVariant> arguments;  // first argument first
};

class FakeDispatch final : public win32::Implements<FakeDispatch, IDispatch> {
  public:
    // Handlers see the arguments first one first and fill in the result, or the exception
    // record when they answer DISP_E_EXCEPTION.
    using Handler = std::function<HRESULT(const std::vector<RecordedVariant>&, VARIANT& result,
                                          EXCEPINFO& exception)>;

    // Members get ids 100, 101, ... in the order they are added; adding a name again
    // replaces its handler.
    void Member(const std::wstring& name, Handler handler);
    // Further interfaces that QueryInterface grants with this IDispatch.
    void Grant(const IID& iid) { granted_.push_back(iid); }

    const std::vector<RecordedCall>& Calls() const { return calls_; }

    HRESULT QueryOther(REFIID iid, void** object) noexcept;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) noexcept override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) noexcept override;

  private:
    struct Entry {
        std::wstring name;
        Handler handler;
    };
    std::vector<Entry> members_;
    std::vector<IID> granted_;
    std::vector<RecordedCall> calls_;
};

// Handlers for the common answers.
FakeDispatch::Handler Returns(IDispatch* object);  // VT_DISPATCH, AddRef'd for the caller
FakeDispatch::Handler ReturnsText(const std::wstring& text);
FakeDispatch::Handler ReturnsNothing();  // VT_EMPTY
// Raises an error as the runtime does: DISP_E_EXCEPTION with the code in the record.
FakeDispatch::Handler Raises(HRESULT code);

}  // namespace brevon::testing

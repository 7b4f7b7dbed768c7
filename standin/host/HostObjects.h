#pragma once
// The COM objects of a stand-in host world. Every method catches everything and answers a
// status code.
#include <string>

#include "host/PSAddInManager.h"
#include "platform/win32/com/Implements.h"
#include "standin/host/HostWorld.h"
#include "standin/support/DispatchImpl.h"

namespace standin {

// One object of a world. It counts only the references held on it from outside, and holds
// its world while it has any; the world owns it. Each call a client makes on it is counted
// on the world's calls under `name`.
template <typename Derived, typename Dual, typename... Others>
class WorldObject : public DispatchImpl<Derived, Dual, Others...> {
    using Base = DispatchImpl<Derived, Dual, Others...>;

  public:
    LONG OutsideReferences() const noexcept { return static_cast<LONG>(this->References()); }

    HRESULT BeforeQueryInterface(REFIID iid) noexcept {
        return world_.Calls().Count(name_, L"QueryInterface", [&iid] { return QueryDetail(iid); });
    }
    void AfterAddRef(ULONG references) noexcept {
        if (references == 1) world_.Hold();
    }
    void AfterRelease(ULONG left) noexcept {
        if (left == 0) world_.Unhold();  // may end the world, and this object with it
    }

  protected:
    // `dispatchCounted`: whether a client's IDispatch calls count (not so for the control's).
    WorldObject(HostWorld& world, REFIID dual, const wchar_t* name, bool dispatchCounted = true)
        : Base(world.TypeInfo(dual), dispatchCounted ? &world.Calls() : nullptr, name,
               brevon::win32::kUnreferenced),
          world_(world),
          name_(name) {}
    ~WorldObject() = default;

    // A client's call of `member`, recorded as `line`: S_OK, or the status to fail with.
    HRESULT Record(const wchar_t* member, std::wstring line) {
        if (const HRESULT failed = world_.Calls().Count(name_, member); FAILED(failed)) {
            return failed;
        }
        return world_.Record(member, std::move(line));
    }

    HostWorld& world_;

  private:
    const wchar_t* name_;
};

class StandInManager final : public WorldObject<StandInManager, IStandInHost, IAddInManager> {
  public:
    explicit StandInManager(HostWorld& world);

    // IAddInManager
    HRESULT STDMETHODCALLTYPE AddLauncher(BSTR launcherText, BSTR caption, LONG reserved,
                                          LONG cookie, LONG* result) override;
    HRESULT STDMETHODCALLTYPE SetLauncherBitmap(LONG moduleHandle, IDispatch* addIn,
                                                VARIANT bitmapId, LONG cookie) override;
    HRESULT STDMETHODCALLTYPE GetApplication(IDispatch** application) override;

    // IStandInHost
    HRESULT STDMETHODCALLTYPE get_CallCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE get_Call(LONG index, BSTR* line) override;
    HRESULT STDMETHODCALLTYPE get_Log(BSTR* lines) override;
    HRESULT STDMETHODCALLTYPE ClearLog() override;
    HRESULT STDMETHODCALLTYPE SetActiveDocument(BSTR name) override;
    HRESULT STDMETHODCALLTYPE get_ActiveDocumentName(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_NoDocumentAsEmpty(VARIANT_BOOL* asEmpty) override;
    HRESULT STDMETHODCALLTYPE put_NoDocumentAsEmpty(VARIANT_BOOL asEmpty) override;
    HRESULT STDMETHODCALLTYPE FailNext(BSTR member, LONG status, LONG skip) override;
    HRESULT STDMETHODCALLTYPE SetObserver(IStandInObserver* observer) override;
    HRESULT STDMETHODCALLTYPE get_OutstandingReferences(StandInObject which, LONG* count) override;
    HRESULT STDMETHODCALLTYPE get_EventsFired(LONG* count) override;
    HRESULT STDMETHODCALLTYPE get_LastEventStatus(LONG* status) override;
    HRESULT STDMETHODCALLTYPE FailCall(StandInCalls calls, LONG call, LONG status) override;
    HRESULT STDMETHODCALLTYPE get_CallsCounted(StandInCalls calls, LONG* count) override;
    HRESULT STDMETHODCALLTYPE get_FailedCallStatus(StandInCalls calls, LONG* status) override;
    HRESULT STDMETHODCALLTYPE get_FailedCall(StandInCalls calls, BSTR* name) override;
};

class StandInApplication final : public WorldObject<StandInApplication, IHostApplication> {
  public:
    explicit StandInApplication(HostWorld& world);

    HRESULT STDMETHODCALLTYPE get_ActiveDocument(VARIANT* document) override;
    HRESULT STDMETHODCALLTYPE get_Documents(IDispatch** documents) override;
    HRESULT STDMETHODCALLTYPE RunCommand(LONG command) override;
};

class StandInDocuments final : public WorldObject<StandInDocuments, IHostDocuments> {
  public:
    explicit StandInDocuments(HostWorld& world);

    HRESULT STDMETHODCALLTYPE Open(BSTR path, VARIANT a, VARIANT b, VARIANT c,
                                   IDispatch** document) override;
};

class StandInDocument final : public WorldObject<StandInDocument, IHostDocument> {
  public:
    StandInDocument(HostWorld& world, std::wstring path);

    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override;

    const std::wstring& Path() const noexcept { return path_; }
    const std::wstring& FileName() const noexcept { return name_; }

  private:
    std::wstring path_;
    std::wstring name_;
};

// Answers `object` through `out` with a new reference.
template <typename Interface>
HRESULT Hand(Interface* object, void** out) noexcept {
    *out = object;
    object->AddRef();
    return S_OK;
}

}  // namespace standin

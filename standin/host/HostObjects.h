#pragma once
// The COM objects of a stand-in host world. Every method catches everything and answers a
// status code.
#include "host/PSAddInManager.h"
#include "standin/host/HostWorld.h"
#include "standin/support/DispatchImpl.h"

namespace standin {

class StandInManager final : public WorldObject,
                             public DispatchImpl<IStandInHost>,
                             public IAddInManager {
  public:
    explicit StandInManager(HostWorld& world);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return AddReference(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseReference(); }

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
};

class StandInApplication final : public WorldObject, public DispatchImpl<IHostApplication> {
  public:
    explicit StandInApplication(HostWorld& world);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return AddReference(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseReference(); }

    HRESULT STDMETHODCALLTYPE get_ActiveDocument(VARIANT* document) override;
    HRESULT STDMETHODCALLTYPE get_Documents(IDispatch** documents) override;
    HRESULT STDMETHODCALLTYPE RunCommand(LONG command) override;
};

class StandInDocuments final : public WorldObject, public DispatchImpl<IHostDocuments> {
  public:
    explicit StandInDocuments(HostWorld& world);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return AddReference(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseReference(); }

    HRESULT STDMETHODCALLTYPE Open(BSTR path, VARIANT a, VARIANT b, VARIANT c,
                                   IDispatch** document) override;
};

class StandInDocument final : public WorldObject, public DispatchImpl<IHostDocument> {
  public:
    StandInDocument(HostWorld& world, std::wstring path);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return AddReference(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseReference(); }

    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override;

    const std::wstring& Path() const noexcept { return path_; }
    const std::wstring& FileName() const noexcept { return name_; }

  private:
    std::wstring path_;
    std::wstring name_;
};

// Answers `object` as `Interface` and takes a reference on it.
template <typename Interface>
HRESULT Hand(Interface* object, void** out) noexcept {
    *out = object;
    object->AddRef();
    return S_OK;
}

// QueryInterface of an object that offers one dual interface, `iid`.
template <typename Interface>
HRESULT QueryDual(Interface* self, REFIID iid, REFIID riid, void** object) noexcept {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == iid) return Hand(self, object);
    *object = nullptr;
    return E_NOINTERFACE;
}

}  // namespace standin

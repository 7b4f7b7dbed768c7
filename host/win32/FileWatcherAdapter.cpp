#include "host/win32/FileWatcherAdapter.h"

#include <ocidl.h>
#include <oleauto.h>
#include <windows.h>

#include <optional>

#include "core/Failure.h"
#include "core/Held.h"
#include "host/win32/HostIdentifiers.h"
#include "platform/win32/com/Boundary.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/Dispatch.h"
#include "platform/win32/com/EventSink.h"

namespace brevon::win32 {

namespace {

// The member id of OnFileChanged in the watcher's events interface, as its class describes
// it: the source interface with the events IID, else the default source interface. Nothing
// when the watcher describes no such member.
std::optional<DISPID> DescribedOnFileChangedId(IUnknown& watcher) noexcept {
    ComPtr<IProvideClassInfo> provider;
    ComPtr<ITypeInfo> coclass;
    TYPEATTR* attributes = nullptr;
    if (FAILED(ComPtr<IUnknown>(&watcher).QueryInterface(IID_IProvideClassInfo, provider)) ||
        !provider || FAILED(provider->GetClassInfo(coclass.Put())) || !coclass ||
        FAILED(coclass->GetTypeAttr(&attributes)) || !attributes)
        return std::nullopt;
    const WORD interfaceCount = attributes->cImplTypes;
    coclass->ReleaseTypeAttr(attributes);

    ComPtr<ITypeInfo> events;
    for (UINT index = 0; index < interfaceCount; ++index) {
        INT flags = 0;
        HREFTYPE reference = 0;
        ComPtr<ITypeInfo> candidate;
        if (FAILED(coclass->GetImplTypeFlags(index, &flags)) || !(flags & IMPLTYPEFLAG_FSOURCE) ||
            FAILED(coclass->GetRefTypeOfImplType(index, &reference)) ||
            FAILED(coclass->GetRefTypeInfo(reference, candidate.Put())) || !candidate)
            continue;
        TYPEATTR* candidateAttributes = nullptr;
        if (FAILED(candidate->GetTypeAttr(&candidateAttributes)) || !candidateAttributes) continue;
        const bool isEventsInterface =
            IsEqualGUID(candidateAttributes->guid, kFileWatcherEventsIid);
        candidate->ReleaseTypeAttr(candidateAttributes);
        if (isEventsInterface) {
            events = candidate;
            break;
        }
        if ((flags & IMPLTYPEFLAG_FDEFAULT) && !events) events = candidate;
    }
    if (!events) return std::nullopt;

    LPOLESTR names[] = {const_cast<LPOLESTR>(L"OnFileChanged")};
    MEMBERID member = MEMBERID_NIL;
    if (FAILED(events->GetIDsOfNames(names, 1, &member)) || member == MEMBERID_NIL)
        return std::nullopt;
    return member;
}

// Receives the watcher's events and hands OnFileChanged on while it is attached.
class WatcherEventSink final : public EventSink<WatcherEventSink> {
  public:
    WatcherEventSink(FileWatcherEvents& events, IUnknown& keepAlive,
                     std::optional<DISPID> onFileChanged, EventLog* log) noexcept
        : EventSink(kFileWatcherEventsIid),
          events_(&events),
          keepAlive_(&keepAlive),
          onFileChanged_(onFileChanged),
          log_(log) {}

    // After this, every event is ignored.
    void Detach() noexcept {
        events_ = nullptr;
        keepAlive_ = nullptr;
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO*, UINT*) noexcept override {
        if (result) VariantInit(result);
        if (!events_) return S_OK;  // the subscription has ended
        const UINT arguments = parameters && parameters->rgvarg ? parameters->cArgs : 0;
        // The events interface has one event: undescribed, every call on it is that event,
        // and one with other than its one argument is refused.
        const bool isOnFileChanged = !onFileChanged_ || member == *onFileChanged_;
        if (!isOnFileChanged || arguments != 1) {
            const HRESULT refusal = isOnFileChanged ? DISP_E_BADPARAMCOUNT : DISP_E_MEMBERNOTFOUND;
            ReportFailure(L"OnFileChanged", refusal,
                          isOnFileChanged ? "the event came without its one argument"
                                          : "a call on the events interface that is no event",
                          log_);
            return refusal;
        }
        // The handler does not read the change type, so one that is no number still counts.
        Variant changeType;
        const bool isNumber =
            SUCCEEDED(VariantChangeType(changeType.Put(), &parameters->rgvarg[0], 0, VT_I4));
        const std::int32_t type = isNumber ? static_cast<std::int32_t>(changeType.Get().lVal) : 0;
        return Boundary(L"OnFileChanged", [&] {
            // Neither this sink nor the add-in may go while the handler runs, whatever it
            // disconnects.
            const ComPtr<IDispatch> self(this);
            const ComPtr<IUnknown> addIn(keepAlive_);
            events_->OnFileChanged(type);
        }, log_);
    }

  private:
    friend Implements;
    ~WatcherEventSink() = default;

    FileWatcherEvents* events_;
    IUnknown* keepAlive_;
    const std::optional<DISPID> onFileChanged_;
    EventLog* const log_;
};

class FileWatcherAdapter final : public FileWatcher {
  public:
    FileWatcherAdapter(FileWatcherEvents& events, IUnknown& keepAlive, EventLog* log) {
        ComPtr<IUnknown> object;
        Check(CoCreateInstance(kFileWatcherClsid, nullptr, CLSCTX_SERVER, IID_IUnknown,
                               object.PutVoid()));
        Check(object.QueryInterface(kFileWatcherIid, watcher_));
        Require(watcher_);
        ComPtr<IConnectionPointContainer> container;
        Check(object.QueryInterface(IID_IConnectionPointContainer, container));
        Check(Require(container).FindConnectionPoint(kFileWatcherEventsIid, point_.Put()));
        Require(point_);
        sink_ = Make<WatcherEventSink>(events, keepAlive, DescribedOnFileChangedId(*object.Get()),
                                       log);
        const HRESULT advised = point_->Advise(sink_.Get(), &cookie_);
        if (FAILED(advised)) {
            sink_->Detach();
            Fail(advised);
        }
    }

    FileWatcherAdapter(const FileWatcherAdapter&) = delete;
    FileWatcherAdapter& operator=(const FileWatcherAdapter&) = delete;

    ~FileWatcherAdapter() override {
        // Detached first, so that an event raised while unsubscribing is already ignored.
        sink_->Detach();
        point_->Unadvise(cookie_);
    }

    // Its result tells nothing the add-in uses, so it is not looked at.
    void Watch(const std::wstring& path, std::int32_t flags) override {
        const Bstr text(path);
        CallMethod(*watcher_.Get(), L"Watch", {TextArgument(text), I4Argument(flags)});
    }

  private:
    ComPtr<IDispatch> watcher_;
    ComPtr<IConnectionPoint> point_;
    ComPtr<WatcherEventSink> sink_;
    DWORD cookie_ = 0;
};

}  // namespace

std::unique_ptr<FileWatcher> FileWatcherFactoryAdapter::Create(FileWatcherEvents& events) {
    return std::make_unique<FileWatcherAdapter>(events, keepAlive_, events_);
}

}  // namespace brevon::win32

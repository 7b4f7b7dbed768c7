#include "standin/toolbox/FileWatcher.h"

#include <ocidl.h>
#include <olectl.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Failure.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/Implements.h"
#include "standin/support/CallCounter.h"
#include "standin/support/DispatchImpl.h"
#include "standin/support/Registration.h"
#include "standin/toolbox/DirectoryWatch.h"
#include "standin/toolbox/HostRecorder.h"
#include "standin/toolbox/PWIToolBox.h"
#include "standin/toolbox/WatcherCounts.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

using brevon::win32::ComPtr;
using brevon::win32::Implements;
using brevon::win32::kUnreferenced;
using brevon::win32::MakeAs;

namespace standin {
namespace {

constexpr wchar_t kWindowClass[] = L"StandInFileWatcherWindow";
constexpr UINT kChangeMessage = WM_APP + 1;
constexpr DISPID kOnFileChanged = 1;

HMODULE ThisModule() {
    return reinterpret_cast<HMODULE>(&__ImageBase);
}

// Every watch gets a tag of its own, so that a change posted for an earlier watch, of this
// watcher or of one whose window handle was reused, is recognised and dropped.
LPARAM NextTag() {
    static std::atomic<LONG> last{0};
    return static_cast<LPARAM>(++last);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void RegisterWindowClass() {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = ThisModule();
    windowClass.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        brevon::Fail(HRESULT_FROM_WIN32(GetLastError()));
    }
}

class FileWatcher;

// A client's call of `method` on `object`, counted for a fault sweep.
HRESULT CountCall(const wchar_t* object, const wchar_t* method) noexcept {
    return WatcherCounts::calls.Count(object, method);
}
HRESULT CountQuery(const wchar_t* object, REFIID iid) noexcept {
    return WatcherCounts::calls.Count(object, L"QueryInterface",
                                      [&iid] { return QueryDetail(iid); });
}

// The watcher's one connection point. It lives inside its watcher, and its references are
// the watcher's.
class ConnectionPoint final : public Implements<ConnectionPoint, IConnectionPoint> {
  public:
    explicit ConnectionPoint(FileWatcher& owner) noexcept
        : Implements(kUnreferenced), owner_(owner) {}

    HRESULT BeforeQueryInterface(REFIID iid) noexcept { return CountQuery(kName, iid); }
    void AfterAddRef(ULONG) noexcept;
    void AfterRelease(ULONG) noexcept;

    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) noexcept override;
    HRESULT STDMETHODCALLTYPE
    GetConnectionPointContainer(IConnectionPointContainer** container) noexcept override;
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) noexcept override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) noexcept override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) noexcept override;

  private:
    static constexpr wchar_t kName[] = L"ConnectionPoint";
    FileWatcher& owner_;
};

class FileWatcher final : public DispatchImpl<FileWatcher, IFileWatcher, IConnectionPointContainer,
                                              IProvideClassInfo2> {
  public:
    FileWatcher(ComPtr<ITypeInfo> interfaceInfo, ComPtr<ITypeInfo> classInfo)
        : DispatchImpl(std::move(interfaceInfo), &WatcherCounts::calls, kName),
          classInfo_(std::move(classInfo)),
          connectionPoint_(*this) {
        RegisterWindowClass();
        window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  ThisModule(), nullptr);
        if (!window_) brevon::Fail(HRESULT_FROM_WIN32(GetLastError()));
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ++WatcherCounts::watchers;
        ++WatcherCounts::references;
    }

    ~FileWatcher() {
        watch_.reset();
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
        WatcherCounts::sinks -= static_cast<LONG>(sinks_.size());
        --WatcherCounts::watchers;
    }

    // Implements' hooks: each reference counts among all watchers' references.
    HRESULT BeforeQueryInterface(REFIID iid) noexcept { return CountQuery(kName, iid); }
    void AfterAddRef(ULONG) noexcept { ++WatcherCounts::references; }
    void AfterRelease(ULONG left) noexcept {
        --WatcherCounts::references;
        if (left == 0) delete this;
    }
    HRESULT QueryOther(REFIID iid, void** object) noexcept {
        if (iid != IID_IProvideClassInfo) return E_NOINTERFACE;
        *object = static_cast<IProvideClassInfo*>(static_cast<IProvideClassInfo2*>(this));
        AddRef();
        return S_OK;
    }

    // IFileWatcher
    HRESULT STDMETHODCALLTYPE Watch(BSTR path, LONG flags, SHORT* result) noexcept override try {
        if (result) *result = VARIANT_FALSE;
        if (const HRESULT failed = CountCall(kName, L"Watch"); FAILED(failed)) return failed;
        if (!result) return E_POINTER;
        const std::wstring text(path ? path : L"", path ? SysStringLen(path) : 0);
        const HRESULT armed =
            RecordInHost(L"Watch", L"Watch(\"" + text + L"\", " + std::to_wstring(flags) + L")");
        if (FAILED(armed)) return armed;
        watch_.reset();
        tag_ = NextTag();
        const auto [folder, name] = SplitPath(text);
        if (!name.empty()) {
            watch_ = std::make_unique<DirectoryWatch>(folder, name, window_, kChangeMessage, tag_);
            *result = VARIANT_TRUE;
        }
        return S_OK;
    } catch (...) {
        return brevon::StatusOfCurrentException();
    }

    // IConnectionPointContainer
    HRESULT STDMETHODCALLTYPE
    EnumConnectionPoints(IEnumConnectionPoints** points) noexcept override {
        if (points) *points = nullptr;
        if (const HRESULT failed = CountCall(kName, L"EnumConnectionPoints"); FAILED(failed)) {
            return failed;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid,
                                                  IConnectionPoint** point) noexcept override {
        if (point) *point = nullptr;
        if (const HRESULT failed = CountCall(kName, L"FindConnectionPoint"); FAILED(failed)) {
            return failed;
        }
        if (!point) return E_POINTER;
        if (riid != DIID__IFileWatcherEvents) return CONNECT_E_NOCONNECTION;
        *point = &connectionPoint_;
        connectionPoint_.AddRef();
        return S_OK;
    }

    // IProvideClassInfo2
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) noexcept override {
        if (info) *info = nullptr;
        if (const HRESULT failed = CountCall(kName, L"GetClassInfo"); FAILED(failed)) return failed;
        if (!info) return E_POINTER;
        return classInfo_.CopyTo(info);
    }
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) noexcept override {
        if (guid) *guid = GUID_NULL;
        if (const HRESULT failed = CountCall(kName, L"GetGUID"); FAILED(failed)) return failed;
        if (!guid) return E_POINTER;
        if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
        *guid = DIID__IFileWatcherEvents;
        return S_OK;
    }

    // The connection point's work.
    HRESULT Advise(IUnknown* sink, DWORD* cookie) {
        if (!cookie) return E_POINTER;
        *cookie = 0;
        if (!sink) return E_POINTER;
        ComPtr<IDispatch> events;
        if (FAILED(sink->QueryInterface(DIID__IFileWatcherEvents, events.PutVoid()))) {
            events.Detach();  // whatever the sink left in the slot is not ours
            return CONNECT_E_CANNOTCONNECT;
        }
        sinks_.push_back({++lastCookie_, std::move(events)});
        ++WatcherCounts::sinks;
        *cookie = lastCookie_;
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) {
        for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
            if (it->cookie != cookie) continue;
            const ComPtr<IDispatch> sink = std::move(it->sink);  // released after the erase
            sinks_.erase(it);
            --WatcherCounts::sinks;
            return S_OK;
        }
        return CONNECT_E_NOCONNECTION;
    }

    void OnChange(WPARAM change, LPARAM tag) {
        if (tag != tag_) return;
        // A sink may unadvise, watch another file or release the watcher while it is called,
        // and a modal box in it may deliver the next change before it returns.
        const ComPtr<FileWatcher> self(this);
        const std::vector<Connection> called = sinks_;
        for (const Connection& connection : called) {
            if (tag != tag_ || References() == 1) return;
            if (!IsAdvised(connection.cookie)) continue;
            VARIANT argument;
            VariantInit(&argument);
            V_VT(&argument) = VT_I4;
            V_I4(&argument) = static_cast<LONG>(change);
            DISPPARAMS parameters = {&argument, nullptr, 1, 0};
            const HRESULT hr =
                connection.sink->Invoke(kOnFileChanged, IID_NULL, LOCALE_USER_DEFAULT,
                                        DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr);
            ++WatcherCounts::eventsFired;
            WatcherCounts::lastEventStatus = hr;
            wchar_t status[16];
            swprintf(status, 16, L"0x%08lX", static_cast<unsigned long>(hr));
            RecordEventInHost(L"OnFileChanged(" + std::to_wstring(V_I4(&argument)) + L") -> " +
                              status);
        }
    }

  private:
    static constexpr wchar_t kName[] = L"FileWatcher";

    struct Connection {
        DWORD cookie;
        ComPtr<IDispatch> sink;
    };

    static std::pair<std::wstring, std::wstring> SplitPath(const std::wstring& path) {
        if (path.empty()) return {};
        DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
        if (size == 0) brevon::Fail(HRESULT_FROM_WIN32(GetLastError()));
        std::wstring full(size, L'\0');
        size = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
        full.resize(size);
        const size_t slash = full.find_last_of(L"\\/");
        if (slash == std::wstring::npos) return {L".", full};
        return {full.substr(0, slash == 2 && full[1] == L':' ? 3 : slash), full.substr(slash + 1)};
    }

    bool IsAdvised(DWORD cookie) const {
        for (const Connection& connection : sinks_) {
            if (connection.cookie == cookie) return true;
        }
        return false;
    }

    ComPtr<ITypeInfo> classInfo_;
    ConnectionPoint connectionPoint_;
    HWND window_ = nullptr;
    LPARAM tag_ = 0;
    std::unique_ptr<DirectoryWatch> watch_;
    std::vector<Connection> sinks_;
    DWORD lastCookie_ = 0;
};

void ConnectionPoint::AfterAddRef(ULONG) noexcept {
    owner_.AddRef();
}
void ConnectionPoint::AfterRelease(ULONG) noexcept {
    owner_.Release();  // may end the watcher, and this point with it
}
HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) noexcept {
    if (iid) *iid = GUID_NULL;
    if (const HRESULT failed = CountCall(kName, L"GetConnectionInterface"); FAILED(failed)) {
        return failed;
    }
    if (!iid) return E_POINTER;
    *iid = DIID__IFileWatcherEvents;
    return S_OK;
}
HRESULT ConnectionPoint::GetConnectionPointContainer(
    IConnectionPointContainer** container) noexcept {
    if (container) *container = nullptr;
    if (const HRESULT failed = CountCall(kName, L"GetConnectionPointContainer"); FAILED(failed)) {
        return failed;
    }
    if (!container) return E_POINTER;
    *container = &owner_;
    owner_.AddRef();
    return S_OK;
}
HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) noexcept try {
    if (cookie) *cookie = 0;
    if (const HRESULT failed = CountCall(kName, L"Advise"); FAILED(failed)) return failed;
    return owner_.Advise(sink, cookie);
} catch (...) {
    return brevon::StatusOfCurrentException();
}
HRESULT ConnectionPoint::Unadvise(DWORD cookie) noexcept {
    if (const HRESULT failed = CountCall(kName, L"Unadvise"); FAILED(failed)) return failed;
    return owner_.Unadvise(cookie);
}
HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections) noexcept {
    if (connections) *connections = nullptr;
    if (const HRESULT failed = CountCall(kName, L"EnumConnections"); FAILED(failed)) return failed;
    return E_NOTIMPL;
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kChangeMessage) return DefWindowProcW(window, message, wParam, lParam);
    try {
        if (auto* watcher =
                reinterpret_cast<FileWatcher*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
            watcher->OnChange(wParam, lParam);
        }
    } catch (...) {
        // A change that cannot be delivered is dropped; the next one comes on its own.
    }
    return 0;
}

}  // namespace

HRESULT CreateFileWatcher(REFIID riid, void** object) {
    if (const HRESULT failed = CountCall(L"ClassFactory", L"CreateInstance"); FAILED(failed)) {
        return failed;
    }
    const HRESULT armed = RecordInHost(L"CreateFileWatcher", L"CreateFileWatcher()");
    if (FAILED(armed)) return armed;
    const ComPtr<ITypeLib> library = LoadModuleTypeLib(ThisModule());
    ComPtr<ITypeInfo> interfaceInfo, classInfo;
    brevon::Check(library->GetTypeInfoOfGuid(IID_IFileWatcher, interfaceInfo.Put()));
    brevon::Check(library->GetTypeInfoOfGuid(CLSID_FileWatcher, classInfo.Put()));
    const CallCounter::OwnCalls own;  // the query that hands the new watcher out
    return MakeAs<FileWatcher>(riid, object, std::move(interfaceInfo), std::move(classInfo));
}

void UnregisterFileWatcherWindowClass(HMODULE module) noexcept {
    UnregisterClassW(kWindowClass, module);
}

}  // namespace standin

// The stand-in add-in manager: records the add-in's calls and hands out the application;
// through IStandInHost, tests and the demo host read and steer the world.
#include <ocidl.h>

#include <algorithm>

#include "core/Failure.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/Dispatch.h"
#include "standin/host/CallText.h"
#include "standin/host/HostObjects.h"
#include "standin/host/StandInExports.h"
#include "standin/toolbox/PWIToolBox.h"

using brevon::win32::Bstr;
using brevon::win32::ComPtr;

namespace standin {
namespace {

BSTR NewText(const std::wstring& text) {
    return Bstr(text).Detach();
}

// What was passed as the add-in object: the add-in itself, some other object, or nothing.
// The object is not kept.
std::wstring AddInText(IDispatch* addIn) {
    if (!addIn) return L"nothing";
    ComPtr<IPowerSolutionAddIn> asAddIn;
    return SUCCEEDED(addIn->QueryInterface(IID_IPowerSolutionAddIn, asAddIn.PutVoid())) ? L"addIn"
                                                                                        : L"object";
}

template <typename Function>
Function ToolboxFunction(const char* name) noexcept {
    const HMODULE toolbox = GetModuleHandleW(kStandInToolboxModule);
    return toolbox ? reinterpret_cast<Function>(
                         reinterpret_cast<void (*)()>(GetProcAddress(toolbox, name)))
                   : nullptr;
}

StandInWatcherCounts WatcherCounts() {
    StandInWatcherCounts counts = {0, 0, 0, 0, S_OK};
    if (const auto state = ToolboxFunction<StandInWatcherStateFunction>("StandInWatcherState")) {
        brevon::Check(state(&counts));
    }
    return counts;
}

// Nothing counted while PWIToolBox.dll is not loaded.
StandInCallFaults WatcherFaults() {
    StandInCallFaults faults = {0, S_OK, {}};
    if (const auto read =
            ToolboxFunction<StandInWatcherCallFaultsFunction>("StandInWatcherCallFaults")) {
        brevon::Check(read(&faults));
    }
    return faults;
}

// Loads PWIToolBox.dll through its registered class and keeps it for the life of the
// process, so that what is armed in it lasts until the watchers are used.
void KeepToolboxLoaded() {
    if (!GetModuleHandleW(kStandInToolboxModule)) {
        ComPtr<IClassFactory> factory;
        brevon::Check(CoGetClassObject(CLSID_FileWatcher, CLSCTX_INPROC_SERVER, nullptr,
                                       IID_IClassFactory, factory.PutVoid()));
    }
    HMODULE toolbox = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, kStandInToolboxModule, &toolbox)) {
        brevon::Fail(HRESULT_FROM_WIN32(GetLastError()));
    }
}

}  // namespace

// Its IDispatch is the control's, which no fault sweep counts.
StandInManager::StandInManager(HostWorld& world)
    : WorldObject(world, IID_IStandInHost, L"AddInManager", false) {}

HRESULT StandInManager::AddLauncher(BSTR launcherText, BSTR caption, LONG reserved, LONG cookie,
                                    LONG* result) try {
    const HRESULT armed =
        Record(L"AddLauncher", L"AddLauncher(" + QuotedText(launcherText) + L", " +
                                   QuotedText(caption) + L", " + std::to_wstring(reserved) + L", " +
                                   std::to_wstring(cookie) + L")");
    if (FAILED(armed)) return armed;
    if (!result) return E_POINTER;
    *result = ++world_.launchers;
    return S_OK;
} catch (...) {
    return brevon::StatusOfCurrentException();
}

HRESULT StandInManager::SetLauncherBitmap(LONG moduleHandle, IDispatch* addIn, VARIANT bitmapId,
                                          LONG cookie) try {
    return Record(L"SetLauncherBitmap",
                  L"SetLauncherBitmap(" + HexText(static_cast<unsigned long>(moduleHandle)) +
                      L", " + AddInText(addIn) + L", " + VariantText(bitmapId) + L", " +
                      std::to_wstring(cookie) + L")");
} catch (...) {
    return brevon::StatusOfCurrentException();
}

HRESULT StandInManager::GetApplication(IDispatch** application) try {
    if (application) *application = nullptr;
    const HRESULT armed = Record(L"GetApplication", L"GetApplication()");
    if (FAILED(armed)) return armed;
    if (!application) return E_POINTER;
    return Hand(static_cast<IDispatch*>(&world_.Application()),
                reinterpret_cast<void**>(application));
} catch (...) {
    return brevon::StatusOfCurrentException();
}

HRESULT StandInManager::get_CallCount(LONG* count) {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(world_.Log().size());
    return S_OK;
}

HRESULT StandInManager::get_Call(LONG index, BSTR* line) try {
    if (!line) return E_POINTER;
    *line = nullptr;
    const auto& log = world_.Log();
    if (index < 0 || static_cast<size_t>(index) >= log.size()) return E_INVALIDARG;
    *line = NewText(log[static_cast<size_t>(index)]);
    return S_OK;
} catch (...) {
    return brevon::StatusOfCurrentException();
}

HRESULT StandInManager::get_Log(BSTR* lines) try {
    if (!lines) return E_POINTER;
    *lines = nullptr;
    std::wstring text;
    for (const std::wstring& line : world_.Log()) text += line + L"\n";
    *lines = NewText(text);
    return S_OK;
} catch (...) {
    return brevon::StatusOfCurrentException();
}

HRESULT StandInManager::ClearLog() {
    world_.ClearLog();
    return S_OK;
}

HRESULT StandInManager::SetActiveDocument(BSTR name) try {
    const std::wstring text = name ? name : L"";
    world_.SetActiveDocument(text.empty() ? nullptr : &world_.DocumentNamed(text));
    return S_OK;
} catch (...) {
    return brevon::StatusOfCurrentException();
}

HRESULT StandInManager::get_ActiveDocumentName(BSTR* name) try {
    if (!name) return E_POINTER;
    *name = nullptr;
    const StandInDocument* active = world_.ActiveDocument();
    *name = NewText(active ? active->FileName() : std::wstring());
    return S_OK;
} catch (...) {
    return brevon::StatusOfCurrentException();
}

HRESULT StandInManager::get_NoDocumentAsEmpty(VARIANT_BOOL* asEmpty) {
    if (!asEmpty) return E_POINTER;
    *asEmpty = world_.noDocumentAsEmpty ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT StandInManager::put_NoDocumentAsEmpty(VARIANT_BOOL asEmpty) {
    world_.noDocumentAsEmpty = asEmpty != VARIANT_FALSE;
    return S_OK;
}

HRESULT StandInManager::FailNext(BSTR member, LONG status, LONG skip) try {
    const std::wstring name = member ? member : L"";
    if (!HostWorld::IsKnownMember(name) || !FAILED(status) || skip < 0) return E_INVALIDARG;
    world_.Arm(name, status, skip);
    return S_OK;
} catch (...) {
    return brevon::StatusOfCurrentException();
}

HRESULT StandInManager::SetObserver(IStandInObserver* observer) try {
    world_.SetObserver(ComPtr<IStandInObserver>(observer));
    return S_OK;
} catch (...) {
    return brevon::StatusOfCurrentException();
}

HRESULT StandInManager::get_OutstandingReferences(StandInObject which, LONG* count) try {
    if (!count) return E_POINTER;
    *count = 0;
    switch (which) {
        case StandInObjectAddInManager:
            *count = OutsideReferences();
            return S_OK;
        case StandInObjectApplication:
            *count = world_.Application().OutsideReferences();
            return S_OK;
        case StandInObjectDocuments:
            *count = world_.Documents().OutsideReferences();
            return S_OK;
        case StandInObjectDocument:
            *count = world_.DocumentReferences();
            return S_OK;
        case StandInObjectFileWatcher:
            *count = WatcherCounts().references;
            return S_OK;
        case StandInObjectWatcherSink:
            *count = WatcherCounts().sinks;
            return S_OK;
    }
    return E_INVALIDARG;
} catch (...) {
    return brevon::StatusOfCurrentException();
}

HRESULT StandInManager::get_EventsFired(LONG* count) try {
    if (!count) return E_POINTER;
    *count = WatcherCounts().eventsFired;
    return S_OK;
} catch (...) {
    return brevon::StatusOfCurrentException();
}

HRESULT StandInManager::get_LastEventStatus(LONG* status) try {
    if (!status) return E_POINTER;
    *status = WatcherCounts().lastEventStatus;
    return S_OK;
} catch (...) {
    return brevon::StatusOfCurrentException();
}

HRESULT StandInManager::FailCall(StandInCalls calls, LONG call, LONG status) try {
    switch (calls) {
        case StandInCallsOfHost:
            return world_.Calls().FailCall(call, status) ? S_OK : E_INVALIDARG;
        case StandInCallsOfWatchers: {
            if (call < 0 || SUCCEEDED(status)) return E_INVALIDARG;
            KeepToolboxLoaded();
            const auto fail =
                ToolboxFunction<StandInWatcherFailCallFunction>("StandInWatcherFailCall");
            return fail ? fail(call, status) : E_NOTIMPL;
        }
    }
    return E_INVALIDARG;
} catch (...) {
    return brevon::StatusOfCurrentException();
}

HRESULT StandInManager::get_CallsCounted(StandInCalls calls, LONG* count) try {
    if (!count) return E_POINTER;
    *count = 0;
    switch (calls) {
        case StandInCallsOfHost:
            *count = world_.Calls().Counted();
            return S_OK;
        case StandInCallsOfWatchers:
            *count = WatcherFaults().callsCounted;
            return S_OK;
    }
    return E_INVALIDARG;
} catch (...) {
    return brevon::StatusOfCurrentException();
}

HRESULT StandInManager::get_FailedCallStatus(StandInCalls calls, LONG* status) try {
    if (!status) return E_POINTER;
    *status = S_OK;
    switch (calls) {
        case StandInCallsOfHost:
            *status = world_.Calls().FailedStatus();
            return S_OK;
        case StandInCallsOfWatchers:
            *status = WatcherFaults().failedStatus;
            return S_OK;
    }
    return E_INVALIDARG;
} catch (...) {
    return brevon::StatusOfCurrentException();
}

HRESULT StandInManager::get_FailedCall(StandInCalls calls, BSTR* name) try {
    if (!name) return E_POINTER;
    *name = nullptr;
    switch (calls) {
        case StandInCallsOfHost:
            *name = NewText(world_.Calls().FailedCall());
            return S_OK;
        case StandInCallsOfWatchers:
            *name = NewText(WatcherFaults().failedCall);
            return S_OK;
    }
    return E_INVALIDARG;
} catch (...) {
    return brevon::StatusOfCurrentException();
}

}  // namespace standin

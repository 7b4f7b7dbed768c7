#pragma once
// What the stand-ins' tests share: message pumping, a scratch folder, files, an event sink
// whose calls and references can be read, and dispatch calls by name.
#include <windows.h>

#include <oaidl.h>
#include <wrl/client.h>

#include <functional>
#include <string>
#include <vector>

#include "standin/host/StandInExports.h"

namespace standin::test {

// Delivers the thread's messages for `milliseconds`, or until `done` says so.
void Pump(DWORD milliseconds, const std::function<bool()>& done = nullptr);

// A new, empty folder under the temporary folder, removed with what it holds at the end.
class ScratchFolder {
  public:
    ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();
    std::wstring Path(const std::wstring& name) const { return path_ + L"\\" + name; }
    const std::wstring& Path() const { return path_; }

  private:
    std::wstring path_;
};

void WriteFile(const std::wstring& path, const std::string& content);

// Sink of the watcher's events: records each change with the thread it came on.
class EventSink final : public IDispatch {
  public:
    struct Event {
        LONG changeType;
        DWORD thread;
    };

    EventSink() = default;
    EventSink(const EventSink&) = delete;
    EventSink& operator=(const EventSink&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs_; }  // lives on the stack
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT*, EXCEPINFO*, UINT*) override;

    // References held by others than its creator.
    ULONG ReferencesHeld() const { return refs_; }
    std::vector<Event> events;
    HRESULT answer = S_OK;              // what Invoke returns
    std::function<void()> onEvent;      // runs inside each event
    bool offersEventsInterface = true;  // false: only IUnknown and IDispatch

  private:
    ULONG refs_ = 0;
};

// Property get or method call by name, as the add-in makes them; Get and Call fail the test on
// failure. A failed member answers DISP_E_EXCEPTION with its status in the exception
// information: TryCall answers that status.
VARIANT Get(IDispatch& object, const wchar_t* name);
VARIANT Call(IDispatch& object, const wchar_t* name, std::vector<VARIANT> arguments);
HRESULT TryCall(IDispatch& object, const wchar_t* name, WORD flags, std::vector<VARIANT> arguments,
                VARIANT* result);
VARIANT TextVariant(const wchar_t* text);
VARIANT LongVariant(LONG value);

StandInWatcherCounts WatcherCounts();

// Takes over a reference that was handed out (mingw's ComPtr::Attach would add one).
template <typename Interface>
Microsoft::WRL::ComPtr<Interface> Adopt(Interface* object) {
    Microsoft::WRL::ComPtr<Interface> owner;
    *owner.GetAddressOf() = object;
    return owner;
}

}  // namespace standin::test

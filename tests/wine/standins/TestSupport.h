#pragma once
// What the stand-ins' tests share: message pumping, a scratch folder, files, an event sink
// whose calls and references can be read, and dispatch calls by name.
#include <windows.h>

#include <oaidl.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/com/Implements.h"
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

// A test's COM object on the stack: it starts with no reference and its last release does not
// delete it, so that References() are those that others hold.
template <typename Derived, typename... Interfaces>
class StackObject : public brevon::win32::Implements<Derived, Interfaces...> {
  public:
    void AfterRelease(ULONG) noexcept {}

  protected:
    StackObject() noexcept
        : brevon::win32::Implements<Derived, Interfaces...>(brevon::win32::kUnreferenced) {}
};

// Sink of the watcher's events: records each change with the thread it came on.
class EventSink final : public StackObject<EventSink, IDispatch> {
  public:
    struct Event {
        LONG changeType;
        DWORD thread;
    };

    // The events interface, unless told not to offer it.
    HRESULT QueryOther(REFIID riid, void** object) noexcept;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT*, EXCEPINFO*, UINT*) override;

    std::vector<Event> events;
    HRESULT answer = S_OK;              // what Invoke returns
    std::function<void()> onEvent;      // runs inside each event
    bool offersEventsInterface = true;  // false: only IUnknown and IDispatch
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
// Read through PWIToolBox.dll's own control.
StandInCallFaults WatcherCallFaults();

}  // namespace standin::test

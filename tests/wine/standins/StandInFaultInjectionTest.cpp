// The fault sweep's control: FailCall makes the k-th call of a group fail, whatever the call,
// and tells how many calls were counted and which one failed. Each case runs a table of calls
// with every k from 0 to one past the last, as a sweep does.
#include <windows.h>

#include <ocidl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "TestSupport.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/Dispatch.h"
#include "standin/toolbox/PWIToolBox.h"

using brevon::win32::Bstr;
using brevon::win32::ComPtr;

namespace standin::test {
namespace {

constexpr HRESULT kInjected = E_ACCESSDENIED;

struct Step {
    const wchar_t* call;  // the counted call as FailedCall names it; null: not a counted call
    std::function<HRESULT()> make;
    const wchar_t* line = nullptr;  // what it writes in the log, if anything
};

// Invoke by member id, as a client that knows it: its own status, not translated.
HRESULT InvokeMember(IDispatch& object, DISPID id, WORD flags, std::vector<VARIANT> arguments) {
    DISPPARAMS params = {arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception = {};
    const HRESULT hr = object.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &result,
                                     &exception, nullptr);
    VariantClear(&result);
    for (VARIANT& argument : arguments) VariantClear(&argument);
    return hr;
}

HRESULT IdOfName(IDispatch& object, const wchar_t* name) {
    auto* names = const_cast<LPOLESTR>(name);
    DISPID id = DISPID_UNKNOWN;
    const HRESULT hr = object.GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr) && id != DISPID_UNKNOWN) ADD_FAILURE() << "a refused name left an id";
    return hr;
}

// QueryInterface whose refusal must leave the out-parameter null.
HRESULT Query(IUnknown& object, REFIID iid) {
    void* got = reinterpret_cast<void*>(1);
    const HRESULT hr = object.QueryInterface(iid, &got);
    if (SUCCEEDED(hr)) {
        static_cast<IUnknown*>(got)->Release();
    } else if (got) {
        ADD_FAILURE() << "a refused query left an object";
    }
    return hr;
}

class FaultSweepTest : public HostFixture {
  protected:
    std::wstring FailedCall(StandInCalls calls) {
        Bstr name;
        EXPECT_EQ(host_->get_FailedCall(calls, name.Put()), S_OK);
        return std::wstring(name ? name.Get() : L"", SysStringLen(name.Get()));
    }

    // Runs the steps once for each k, the k-th counted call armed to fail: it alone fails,
    // with the armed status, runs nothing and writes nothing in the log; the count covers
    // exactly the counted steps, so k past the last fails none. `prepare` runs before each
    // arming, `cleanUp` after the counts are read and counting is disarmed.
    void Sweep(StandInCalls calls, const std::vector<Step>& steps,
               const std::function<void()>& prepare = {},
               const std::function<void()>& cleanUp = {}) {
        LONG counted = 0;
        for (const Step& step : steps) counted += step.call ? 1 : 0;
        for (LONG k = 0; k <= counted + 1; ++k) {
            SCOPED_TRACE("k = " + std::to_string(k));
            if (prepare) prepare();
            host_->ClearLog();
            ASSERT_EQ(host_->FailCall(calls, k, kInjected), S_OK);
            std::vector<std::wstring> lines;
            const wchar_t* failed = L"";
            LONG number = 0;
            for (const Step& step : steps) {
                const bool fails = step.call && ++number == k;
                EXPECT_EQ(step.make(), fails ? kInjected : S_OK)
                    << testing::PrintToString(std::wstring(step.call ? step.call : L"(uncounted)"));
                if (fails) {
                    failed = step.call;
                } else if (step.line) {
                    lines.push_back(step.line);
                }
            }
            LONG count = -1, status = -1;
            EXPECT_EQ(host_->get_CallsCounted(calls, &count), S_OK);
            EXPECT_EQ(count, counted);
            EXPECT_EQ(host_->get_FailedCallStatus(calls, &status), S_OK);
            EXPECT_EQ(status, *failed ? kInjected : S_OK);
            EXPECT_EQ(FailedCall(calls), failed);
            EXPECT_EQ(Log(), lines);
            ASSERT_EQ(host_->FailCall(calls, 0, kInjected), S_OK);  // counts, fails nothing
            if (cleanUp) cleanUp();
        }
    }
};

TEST_F(FaultSweepTest, FailsTheKthCallOnTheHostsObjects) {
    const ComPtr<IDispatch> application = Application();
    ComPtr<IDispatch> documents, document;
    {
        VARIANT value = Get(*application.Get(), L"Documents");
        documents = ComPtr<IDispatch>::Attach(V_DISPATCH(&value));
        value = Call(*documents.Get(), L"Open", {TextVariant(L"D:\\P1\\P1.pwi")});
        document = ComPtr<IDispatch>::Attach(V_DISPATCH(&value));
    }
    ASSERT_TRUE(documents && document);
    ComPtr<IHostDocument> typedDocument;
    ASSERT_EQ(document.As(typedDocument), S_OK);
    ComPtr<IDispatch> control;
    ASSERT_EQ(host_.As(control), S_OK);
    ComPtr<IAddInManager> otherManager;  // another host's calls are its own
    ASSERT_EQ(CoCreateInstance(CLSID_StandInAddInManager, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IAddInManager, otherManager.PutVoid()),
              S_OK);
    const Bstr brevon(std::wstring(L"Brevon"));
    VARIANT bitmap;
    V_VT(&bitmap) = VT_I2;
    V_I2(&bitmap) = 101;

    Sweep(StandInCallsOfHost,
          {
              {L"AddInManager.SetLauncherBitmap",
               [&] { return manager_->SetLauncherBitmap(1, nullptr, bitmap, 7); },
               L"SetLauncherBitmap(0x00000001, nothing, VT_I2 101, 7)"},
              {L"AddInManager.GetApplication",
               [&] {
                   ComPtr<IDispatch> got;
                   return manager_->GetApplication(got.Put());
               },
               L"GetApplication()"},
              {L"AddInManager.AddLauncher",
               [&] {
                   LONG number = 0;
                   return manager_->AddLauncher(brevon.Get(), brevon.Get(), 0, 7, &number);
               },
               L"AddLauncher(\"Brevon\", \"Brevon\", 0, 7)"},
              {L"AddInManager.QueryInterface({010A4F95-B6F6-11D4-97C9-0010B50AA7D5})",
               [&] { return Query(*manager_.Get(), IID_IAddInManager); }},
              {nullptr,  // the control's, through its vtable and through IDispatch
               [&] {
                   LONG calls = 0;
                   EXPECT_EQ(IdOfName(*control.Get(), L"CallCount"), S_OK);
                   return host_->get_CallCount(&calls);
               }},
              {L"Application.QueryInterface({1609CF62-4A50-11D2-8410-C0FD0D000000})",
               [&] { return Query(*application.Get(), IID_IHostApplication); }},
              {L"Application.GetIDsOfNames(RunCommand)",
               [&] { return IdOfName(*application.Get(), L"RunCommand"); }},
              {L"Application.Invoke(3)",  // RunCommand: one call, its member not counted again
               [&] {
                   return InvokeMember(*application.Get(), 3, DISPATCH_METHOD,
                                       {LongVariant(35010)});
               },
               L"RunCommand(35010)"},
              {L"Application.Invoke(1)",
               [&] { return InvokeMember(*application.Get(), 1, DISPATCH_PROPERTYGET, {}); },
               L"ActiveDocument"},
              {nullptr,  // references are no calls
               [&] {
                   const ComPtr<IDispatch> copy = application;
                   return S_OK;
               }},
              {L"Documents.GetTypeInfoCount",
               [&] {
                   UINT count = 0;
                   return documents->GetTypeInfoCount(&count);
               }},
              {L"Documents.GetTypeInfo",
               [&] {
                   ComPtr<ITypeInfo> info;
                   return documents->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put());
               }},
              {L"Documents.Invoke(1)",
               [&] {
                   return InvokeMember(*documents.Get(), 1, DISPATCH_METHOD,
                                       {TextVariant(L"D:\\P1\\P1.pwi")});
               },
               L"Open(\"D:\\P1\\P1.pwi\", missing, missing, missing)"},
              {L"Document.Name",  // through the vtable
               [&] {
                   Bstr name;
                   return typedDocument->get_Name(name.Put());
               },
               L"Name"},
              {L"Document.QueryInterface({00020400-0000-0000-C000-000000000046})",
               [&] { return Query(*document.Get(), IID_IDispatch); }},
              {nullptr,
               [&] {
                   ComPtr<IDispatch> other;
                   return otherManager->GetApplication(other.Put());
               }},
          });
}

TEST_F(FaultSweepTest, FailsTheKthCallOnTheWatchers) {
    ComPtr<IFileWatcher> watcher;
    ASSERT_EQ(CoCreateInstance(CLSID_FileWatcher, nullptr, CLSCTX_INPROC_SERVER, IID_IFileWatcher,
                               watcher.PutVoid()),
              S_OK);
    ComPtr<IConnectionPointContainer> container;
    ComPtr<IProvideClassInfo2> provider;
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(watcher.As(container), S_OK);
    ASSERT_EQ(watcher.As(provider), S_OK);
    ASSERT_EQ(watcher.As(dispatch), S_OK);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID__IFileWatcherEvents, point.Put()), S_OK);
    EventSink sink, advised;
    DWORD preparedCookie = 0, newCookie = 0;
    const Bstr empty(std::wstring{});

    Sweep(
        StandInCallsOfWatchers,
        {
            {L"ClassFactory.CreateInstance",
             [&] {
                 ComPtr<IFileWatcher> another;
                 return CoCreateInstance(CLSID_FileWatcher, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IFileWatcher, another.PutVoid());
             },
             L"CreateFileWatcher()"},
            {L"FileWatcher.QueryInterface({B196B284-BAB4-101A-B69C-00AA00341D07})",
             [&] { return Query(*watcher.Get(), IID_IConnectionPointContainer); }},
            {L"FileWatcher.FindConnectionPoint",
             [&] {
                 ComPtr<IConnectionPoint> found;
                 return container->FindConnectionPoint(DIID__IFileWatcherEvents, found.Put());
             }},
            {L"ConnectionPoint.Advise", [&] { return point->Advise(&sink, &newCookie); }},
            {L"ConnectionPoint.Unadvise", [&] { return point->Unadvise(preparedCookie); }},
            {L"ConnectionPoint.QueryInterface({B196B286-BAB4-101A-B69C-00AA00341D07})",
             [&] { return Query(*point.Get(), IID_IConnectionPoint); }},
            {L"FileWatcher.GetIDsOfNames(Watch)",
             [&] { return IdOfName(*dispatch.Get(), L"Watch"); }},
            {L"FileWatcher.Invoke(1)",  // Watch: one call, its member not counted again
             [&] {
                 return InvokeMember(*dispatch.Get(), 1, DISPATCH_METHOD,
                                     {LongVariant(0), TextVariant(L"")});
             },
             L"Watch(\"\", 0)"},
            {L"FileWatcher.Watch",
             [&] {
                 SHORT watching = 0;
                 return watcher->Watch(empty.Get(), 0, &watching);
             },
             L"Watch(\"\", 0)"},
            {L"FileWatcher.GetGUID",
             [&] {
                 GUID events = GUID_NULL;
                 return provider->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events);
             }},
            {nullptr,
             [&] {
                 watcher->AddRef();
                 watcher->Release();
                 return S_OK;
             }},
        },
        [&] { ASSERT_EQ(point->Advise(&advised, &preparedCookie), S_OK); },
        [&] {
            point->Unadvise(preparedCookie);  // where its Unadvise was the call that failed
            if (newCookie) {
                EXPECT_EQ(point->Unadvise(newCookie), S_OK);
            }
            newCookie = 0;
            EXPECT_EQ(sink.References(), 0u);
            EXPECT_EQ(advised.References(), 0u);
        });

    // The toolbox's own control tells the same.
    ASSERT_EQ(host_->FailCall(StandInCallsOfWatchers, 1, E_FAIL), S_OK);
    ComPtr<IConnectionPoint> found;
    EXPECT_EQ(container->FindConnectionPoint(DIID__IFileWatcherEvents, found.Put()), E_FAIL);
    EXPECT_FALSE(found);
    const StandInCallFaults faults = WatcherCallFaults();
    EXPECT_EQ(faults.callsCounted, 1);
    EXPECT_EQ(faults.failedStatus, E_FAIL);
    EXPECT_EQ(std::wstring(faults.failedCall), L"FileWatcher.FindConnectionPoint");
}

TEST_F(FaultSweepTest, RefusesWhatItCannotDo) {
    const struct {
        StandInCalls calls;
        LONG call;
        HRESULT status;
    } kCases[] = {
        {StandInCallsOfHost, -1, E_FAIL},  {StandInCallsOfHost, 1, S_OK},
        {StandInCallsOfHost, 1, S_FALSE},  {StandInCallsOfWatchers, -1, E_FAIL},
        {StandInCallsOfWatchers, 1, S_OK},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(host_->FailCall(c.calls, c.call, c.status), E_INVALIDARG)
            << c.calls << " " << c.call << " " << c.status;
    }
    EXPECT_EQ(host_->get_CallsCounted(StandInCallsOfHost, nullptr), E_POINTER);
    EXPECT_EQ(host_->get_FailedCallStatus(StandInCallsOfWatchers, nullptr), E_POINTER);
    EXPECT_EQ(host_->get_FailedCall(StandInCallsOfHost, nullptr), E_POINTER);
}

}  // namespace
}  // namespace standin::test

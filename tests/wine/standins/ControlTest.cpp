// The control interface IStandInHost: failing chosen calls, the observer, reference counts,
// and the file watcher's calls recorded in the host's log.
#include <windows.h>

#include <ocidl.h>

#include <gtest/gtest.h>

#include <functional>

#include "HostFixture.h"
#include "TestSupport.h"
#include "standin/toolbox/ChangeTypes.h"
#include "standin/toolbox/PWIToolBox.h"

using brevon::win32::ComPtr;

namespace standin::test {
namespace {

class Observer final : public StackObject<Observer, IStandInObserver> {
  public:
    HRESULT STDMETHODCALLTYPE OnCall(BSTR line) override {
        calls.emplace_back(line, SysStringLen(line));
        if (onCall) onCall();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnEvent(BSTR line) override {
        events.emplace_back(line, SysStringLen(line));
        return S_OK;
    }

    std::vector<std::wstring> calls, events;
    std::function<void()> onCall;
};

using ControlTest = HostFixture;

TEST_F(ControlTest, FailNextFailsTheChosenCallOnce) {
    const ComPtr<IDispatch> application = Application();
    ComPtr<IDispatch> documents;
    {
        VARIANT value = Get(*application.Get(), L"Documents");
        ASSERT_EQ(V_VT(&value), VT_DISPATCH);
        documents = ComPtr<IDispatch>::Attach(V_DISPATCH(&value));
    }
    BSTR text = SysAllocString(L"Brevon");
    VARIANT bitmap;
    V_VT(&bitmap) = VT_I2;
    V_I2(&bitmap) = 101;
    const auto byName = [](IDispatch& object, const wchar_t* name, WORD flags,
                           std::vector<VARIANT> arguments) {
        VARIANT result;
        VariantInit(&result);
        const HRESULT hr = TryCall(object, name, flags, std::move(arguments), &result);
        VariantClear(&result);
        return hr;
    };
    const struct {
        const wchar_t* member;
        std::function<HRESULT()> call;
        const wchar_t* line;
    } kCases[] = {
        {L"AddLauncher",
         [&] {
             LONG result = 0;
             return manager_->AddLauncher(text, text, 0, 1, &result);
         },
         L"AddLauncher(\"Brevon\", \"Brevon\", 0, 1)"},
        {L"SetLauncherBitmap", [&] { return manager_->SetLauncherBitmap(1, nullptr, bitmap, 1); },
         L"SetLauncherBitmap(0x00000001, nothing, VT_I2 101, 1)"},
        {L"GetApplication",
         [&] {
             ComPtr<IDispatch> got;
             return manager_->GetApplication(got.Put());
         },
         L"GetApplication()"},
        {L"ActiveDocument",
         [&] { return byName(*application.Get(), L"ActiveDocument", DISPATCH_PROPERTYGET, {}); },
         L"ActiveDocument"},
        {L"Documents",
         [&] { return byName(*application.Get(), L"Documents", DISPATCH_PROPERTYGET, {}); },
         L"Documents"},
        {L"Open",
         [&] {
             return byName(*documents.Get(), L"Open", DISPATCH_METHOD, {TextVariant(L"D:\\P.pwi")});
         },
         L"Open(\"D:\\P.pwi\", missing, missing, missing)"},
        {L"RunCommand",
         [&] {
             return byName(*application.Get(), L"RunCommand", DISPATCH_METHOD,
                           {LongVariant(35010)});
         },
         L"RunCommand(35010)"},
    };
    for (const auto& c : kCases) {
        host_->ClearLog();
        Arm(c.member, E_ACCESSDENIED);
        EXPECT_EQ(c.call(), E_ACCESSDENIED) << testing::PrintToString(std::wstring(c.member));
        EXPECT_EQ(c.call(), S_OK);
        EXPECT_EQ(Log(), (std::vector<std::wstring>{std::wstring(c.line) + L" failed 0x80070005",
                                                    c.line}));
    }
    SysFreeString(text);
    // Name: on the document that Open made active.
    host_->ClearLog();
    Arm(L"Name", E_FAIL);
    VARIANT active = Get(*application.Get(), L"ActiveDocument");
    ASSERT_EQ(V_VT(&active), VT_DISPATCH);
    EXPECT_EQ(byName(*V_DISPATCH(&active), L"Name", DISPATCH_PROPERTYGET, {}), E_FAIL);
    VariantClear(&active);
    EXPECT_EQ(Log().back(), L"Name failed 0x80004005");
}

TEST_F(ControlTest, FailNextCanLetCallsPassFirst) {
    const ComPtr<IDispatch> application = Application();
    Arm(L"RunCommand", E_FAIL, 1);
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(
        TryCall(*application.Get(), L"RunCommand", DISPATCH_METHOD, {LongVariant(35010)}, &result),
        S_OK);
    EXPECT_EQ(
        TryCall(*application.Get(), L"RunCommand", DISPATCH_METHOD, {LongVariant(35005)}, &result),
        E_FAIL);
    EXPECT_EQ(Log().back(), L"RunCommand(35005) failed 0x80004005");
}

TEST_F(ControlTest, FailNextRefusesWhatItCannotDo) {
    const struct {
        const wchar_t* member;
        HRESULT status;
        LONG skip;
    } kCases[] = {
        {L"Unknown", E_FAIL, 0},  {L"runcommand", E_FAIL, 0},  {L"", E_FAIL, 0},
        {L"RunCommand", S_OK, 0}, {L"RunCommand", S_FALSE, 0}, {L"RunCommand", E_FAIL, -1},
    };
    for (const auto& c : kCases) {
        BSTR member = SysAllocString(c.member);
        EXPECT_EQ(host_->FailNext(member, c.status, c.skip), E_INVALIDARG)
            << testing::PrintToString(std::wstring(c.member)) << " " << c.status;
        SysFreeString(member);
    }
    EXPECT_EQ(host_->FailNext(nullptr, E_FAIL, 0), E_INVALIDARG);
}

TEST_F(ControlTest, ObserverIsToldOfEachCallAsItIsRecorded) {
    Observer observer;
    LONG countSeen = 0;
    observer.onCall = [&] { host_->get_CallCount(&countSeen); };
    EXPECT_EQ(host_->SetObserver(&observer), S_OK);
    EXPECT_EQ(observer.References(), 1u);
    const ComPtr<IDispatch> application = Application();
    EXPECT_EQ(countSeen, 1);  // the line is in the log when the observer hears of it
    Arm(L"RunCommand", E_FAIL);
    VARIANT documents = Get(*application.Get(), L"Documents");
    VariantClear(&documents);
    VARIANT result;
    VariantInit(&result);
    TryCall(*application.Get(), L"RunCommand", DISPATCH_METHOD, {LongVariant(35010)}, &result);
    EXPECT_EQ(observer.calls, (std::vector<std::wstring>{L"GetApplication()", L"Documents",
                                                         L"RunCommand(35010) failed 0x80004005"}));
    EXPECT_EQ(host_->SetObserver(nullptr), S_OK);
    EXPECT_EQ(observer.References(), 0u);
    Application();
    EXPECT_EQ(observer.calls.size(), 3u);

    EXPECT_EQ(host_->SetObserver(&observer), S_OK);  // released with its host
    host_.Reset();
    manager_.Reset();
    EXPECT_EQ(observer.References(), 1u);  // the application still holds its host
}

TEST_F(ControlTest, CountsTheReferencesOthersHold) {
    EXPECT_EQ(References(StandInObjectAddInManager), 2);  // IAddInManager and IStandInHost here
    EXPECT_EQ(References(StandInObjectApplication), 0);
    ComPtr<IDispatch> application = Application();
    EXPECT_EQ(References(StandInObjectApplication), 1);
    VARIANT documents = Get(*application.Get(), L"Documents");
    EXPECT_EQ(References(StandInObjectDocuments), 1);
    VARIANT document = Call(*V_DISPATCH(&documents), L"Open", {TextVariant(L"D:\\P1.pwi")});
    VARIANT active = Get(*application.Get(), L"ActiveDocument");
    EXPECT_EQ(References(StandInObjectDocument), 2);
    VariantClear(&active);
    VariantClear(&document);
    VariantClear(&documents);
    application.Reset();
    EXPECT_EQ(References(StandInObjectApplication), 0);
    EXPECT_EQ(References(StandInObjectDocuments), 0);
    EXPECT_EQ(References(StandInObjectDocument), 0);
    LONG count = 0;
    EXPECT_EQ(host_->get_OutstandingReferences(static_cast<StandInObject>(6), &count),
              E_INVALIDARG);
}

TEST_F(ControlTest, RecordsTheFileWatchersCallsAndCountsIt) {
    ScratchFolder folder;
    const std::wstring path = folder.Path(L"Brevon.txt");
    Observer observer;
    host_->SetObserver(&observer);

    Arm(L"CreateFileWatcher", E_OUTOFMEMORY);
    ComPtr<IFileWatcher> watcher;
    EXPECT_EQ(CoCreateInstance(CLSID_FileWatcher, nullptr, CLSCTX_INPROC_SERVER, IID_IFileWatcher,
                               watcher.PutVoid()),
              E_OUTOFMEMORY);
    ASSERT_EQ(CoCreateInstance(CLSID_FileWatcher, nullptr, CLSCTX_INPROC_SERVER, IID_IFileWatcher,
                               watcher.PutVoid()),
              S_OK);
    EXPECT_EQ(References(StandInObjectFileWatcher), 1);

    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(watcher.As(container), S_OK);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID__IFileWatcherEvents, point.Put()), S_OK);
    EventSink sink;
    sink.answer = E_INVALIDARG;
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    EXPECT_EQ(References(StandInObjectWatcherSink), 1);
    EXPECT_EQ(References(StandInObjectFileWatcher), 3);  // with the container and the point

    BSTR text = SysAllocString(path.c_str());
    SHORT result = 0;
    Arm(L"Watch", E_FAIL);
    EXPECT_EQ(watcher->Watch(text, 0, &result), E_FAIL);
    EXPECT_EQ(watcher->Watch(text, 0, &result), S_OK);
    SysFreeString(text);
    LONG before = 0;
    host_->get_EventsFired(&before);
    WriteFile(path, "12345P100\r\n");
    Pump(5000, [&] { return !sink.events.empty(); });
    ASSERT_FALSE(sink.events.empty());
    LONG fired = 0, status = 0;
    EXPECT_EQ(host_->get_EventsFired(&fired), S_OK);
    EXPECT_EQ(fired, before + static_cast<LONG>(sink.events.size()));
    EXPECT_EQ(host_->get_LastEventStatus(&status), S_OK);
    EXPECT_EQ(status, E_INVALIDARG);
    ASSERT_FALSE(observer.events.empty());
    EXPECT_EQ(observer.events[0], L"OnFileChanged(1) -> 0x80070057");

    const std::wstring watchLine = L"Watch(\"" + path + L"\", 0)";
    EXPECT_EQ(Log(), (std::vector<std::wstring>{L"CreateFileWatcher() failed 0x8007000E",
                                                L"CreateFileWatcher()",
                                                watchLine + L" failed 0x80004005", watchLine}));
    point.Reset();
    container.Reset();
    watcher.Reset();
    EXPECT_EQ(References(StandInObjectFileWatcher), 0);
    EXPECT_EQ(References(StandInObjectWatcherSink), 0);
    EXPECT_EQ(sink.References(), 0u);
    host_->SetObserver(nullptr);
}

}  // namespace
}  // namespace standin::test

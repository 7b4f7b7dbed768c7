// The file-watcher adapter against a stand-in watcher class registered for this process.
#include "host/win32/FileWatcherAdapter.h"

#include <ocidl.h>
#include <olectl.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "FakeDispatch.h"
#include "host/win32/HostIdentifiers.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/Dispatch.h"
#include "platform/win32/com/Implements.h"
#include "tests/wine/support/StatusAssertions.h"

namespace brevon::win32 {
namespace {

using brevon::testing::FakeDispatch;
using brevon::testing::StatusOf;

constexpr DISPID kWatchId = 5;
// The member id of OnFileChanged when the watcher tells none.
constexpr DISPID kFallbackId = 1;

// The class information the watcher hands out when it has some: a tear-off of its own, so that
// the watcher offers IProvideClassInfo only while it has information to give.
class ClassInfoProvider final : public Implements<ClassInfoProvider, IProvideClassInfo> {
  public:
    explicit ClassInfoProvider(ComPtr<ITypeInfo> info) noexcept : info_(std::move(info)) {}
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) noexcept override {
        return info_.CopyTo(info);
    }

  private:
    ComPtr<ITypeInfo> info_;
};

// The watcher: Watch by name, one connection point for the events interface, and its class
// information when it is given some.
class FakeWatcher final
    : public Implements<FakeWatcher, IDispatch, IConnectionPointContainer, IConnectionPoint> {
  public:
    struct WatchCall {
        VARTYPE pathType;
        std::wstring path;
        VARTYPE flagsType;
        LONG flags;
    };

    // Raises an event as a connection point does; S_OK when nobody listens. The sink is not
    // held for the call: keeping itself alive through a handler is the sink's own business.
    HRESULT Fire(DISPID member, std::vector<VARIANT> arguments) {
        IDispatch* const listening = sink.Get();
        if (!listening) return S_OK;
        DISPPARAMS parameters{arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
        return listening->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                 &parameters, nullptr, nullptr, nullptr);
    }

    // Settings.
    bool grantsWatcherInterface = true;
    ComPtr<ITypeInfo> classInfo;
    HRESULT adviseStatus = S_OK;
    bool holdsSinkAfterUnadvise = false;

    // What happened.
    ComPtr<IDispatch> sink;
    bool sinkAnswersEventsInterface = false;
    int advises = 0;
    std::vector<DWORD> unadvised;
    std::vector<WatchCall> watches;

    HRESULT QueryOther(REFIID iid, void** object) noexcept {
        if (grantsWatcherInterface && IsEqualIID(iid, kFileWatcherIid)) {
            *object = ComPtr<IDispatch>(this).Detach();
            return S_OK;
        }
        if (classInfo && IsEqualIID(iid, IID_IProvideClassInfo)) {
            return MakeAs<ClassInfoProvider>(iid, object, classInfo);
        }
        return E_NOINTERFACE;
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) noexcept override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID,
                                            DISPID* ids) noexcept override {
        if (_wcsicmp(names[0], L"Watch") != 0) return DISP_E_UNKNOWNNAME;
        ids[0] = kWatchId;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO*, UINT*) noexcept override {
        if (id != kWatchId) return DISP_E_MEMBERNOTFOUND;
        if (parameters->cArgs != 2) return DISP_E_BADPARAMCOUNT;
        const VARIANT& path = parameters->rgvarg[1];
        const VARIANT& flags = parameters->rgvarg[0];
        try {
            watches.push_back({path.vt, path.vt == VT_BSTR ? TextOfBstr(path.bstrVal) : L"",
                               flags.vt, flags.lVal});
        } catch (...) {
            return StatusOfCurrentException();
        }
        // An answer that is no number: the add-in must not care.
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(L"watching");
        return S_OK;
    }

    // IConnectionPointContainer
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) noexcept override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid,
                                                  IConnectionPoint** point) noexcept override {
        *point = nullptr;
        if (!IsEqualIID(iid, kFileWatcherEventsIid)) return CONNECT_E_NOCONNECTION;
        *point = ComPtr<IConnectionPoint>(this).Detach();
        return S_OK;
    }

    // IConnectionPoint
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) noexcept override {
        *iid = kFileWatcherEventsIid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    GetConnectionPointContainer(IConnectionPointContainer**) noexcept override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* listener, DWORD* cookie) noexcept override {
        ++advises;
        if (FAILED(adviseStatus)) return adviseStatus;
        const ComPtr<IUnknown> subscriber(listener);
        ComPtr<IUnknown> events;
        sinkAnswersEventsInterface =
            SUCCEEDED(subscriber.QueryInterface(kFileWatcherEventsIid, events));
        subscriber.QueryInterface(IID_IDispatch, sink);
        *cookie = 0x5150;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) noexcept override {
        try {
            unadvised.push_back(cookie);
        } catch (...) {
            return StatusOfCurrentException();
        }
        if (!holdsSinkAfterUnadvise) sink.Reset();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) noexcept override {
        return E_NOTIMPL;
    }
};

// Hands out the current test's watcher to CoCreateInstance.
class FakeWatcherClass final : public Implements<FakeWatcherClass, IClassFactory> {
  public:
    explicit FakeWatcherClass(FakeWatcher& watcher) noexcept : watcher_(watcher) {}
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid,
                                             void** object) noexcept override {
        if (outer) return CLASS_E_NOAGGREGATION;
        return watcher_.QueryInterface(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) noexcept override { return S_OK; }

  private:
    FakeWatcher& watcher_;
};

class RecordingEvents final : public FileWatcherEvents {
  public:
    void OnFileChanged(std::int32_t changeType) override {
        changes.push_back(changeType);
        if (during) during();
    }
    std::vector<std::int32_t> changes;
    std::function<void()> during;
};

VARIANT I4(LONG value) {
    VARIANT result;
    VariantInit(&result);
    result.vt = VT_I4;
    result.lVal = value;
    return result;
}

class FileWatcherAdapterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_HR(S_OK, CoRegisterClassObject(kFileWatcherClsid, class_.Get(), CLSCTX_INPROC_SERVER,
                                              REGCLS_MULTIPLEUSE, &registration_));
    }
    void TearDown() override {
        subscribed_.reset();
        CoRevokeClassObject(registration_);
        watcher_->sink.Reset();
        // Nothing is held once the adapter is gone.
        EXPECT_EQ(watcher_->References(), 1u);
        EXPECT_EQ(addIn_->References(), 1u);
    }

    void Subscribe() {
        subscribed_ = factory_.Create(events_);
        ASSERT_TRUE(subscribed_);
        ASSERT_TRUE(watcher_->sink);
    }

    ComPtr<FakeWatcher> watcher_ = Make<FakeWatcher>();
    ComPtr<FakeWatcherClass> class_ = Make<FakeWatcherClass>(*watcher_);
    DWORD registration_ = 0;
    ComPtr<FakeDispatch> addIn_ = Make<FakeDispatch>();
    FileWatcherFactoryAdapter factory_{*addIn_};
    RecordingEvents events_;
    std::unique_ptr<FileWatcher> subscribed_;
};

TEST_F(FileWatcherAdapterTest, WatchesWhileSubscribed) {
    Subscribe();
    EXPECT_EQ(watcher_->advises, 1);
    EXPECT_TRUE(watcher_->sinkAnswersEventsInterface);
    // A source that asks the sink for a member by name learns that it knows none, as
    // IDispatch says of unknown names.
    ASSERT_TRUE(watcher_->sink);
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"OnFileChanged")};
    DISPID id = 0;
    EXPECT_HR(DISP_E_UNKNOWNNAME, watcher_->sink->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
    EXPECT_EQ(id, DISPID_UNKNOWN);
    EXPECT_NO_THROW(subscribed_->Watch(L"D:\\Arm\\Armdata\\Brevon.txt", 0));
    ASSERT_EQ(watcher_->watches.size(), 1u);
    EXPECT_EQ(watcher_->watches[0].pathType, VT_BSTR);
    EXPECT_EQ(watcher_->watches[0].path, L"D:\\Arm\\Armdata\\Brevon.txt");
    EXPECT_EQ(watcher_->watches[0].flagsType, VT_I4);
    EXPECT_EQ(watcher_->watches[0].flags, 0);

    // Without type information every call with one argument is the event.
    EXPECT_HR(S_OK, watcher_->Fire(kFallbackId, {I4(2)}));
    EXPECT_HR(S_OK, watcher_->Fire(9, {I4(4)}));
    EXPECT_EQ(events_.changes, (std::vector<std::int32_t>{2, 4}));

    subscribed_.reset();
    EXPECT_EQ(watcher_->unadvised, std::vector<DWORD>{0x5150});
    EXPECT_FALSE(watcher_->sink);
}

TEST_F(FileWatcherAdapterTest, FindsTheEventByNameInTheClassInformation) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    ComPtr<ITypeLib> library;
    ASSERT_HR(S_OK, LoadTypeLibEx(self, REGKIND_NONE, library.Put()));
    ComPtr<ITypeInfo> coclass;
    ASSERT_HR(S_OK, library->GetTypeInfoOfGuid(kFileWatcherClsid, coclass.Put()));
    watcher_->classInfo = coclass;
    Subscribe();
    // A member the class does not describe as the event is refused, not taken for it.
    EXPECT_HR(DISP_E_MEMBERNOTFOUND, watcher_->Fire(kFallbackId, {I4(1)}));
    EXPECT_TRUE(events_.changes.empty());
    EXPECT_HR(S_OK, watcher_->Fire(7, {I4(3)}));
    EXPECT_EQ(events_.changes, std::vector<std::int32_t>{3});
    subscribed_.reset();
    watcher_->classInfo.Reset();
}

// The change type as a watcher may pass it: coerced to an integer as the runtime does; one
// that is no number reaches the handler as 0, since the handler does not read it.
struct ChangeTypeCase {
    const char* label;
    VARTYPE type;         // VT_EMPTY: no argument at all
    LONG number;          // for VT_I2 and VT_I4 | VT_BYREF
    const wchar_t* text;  // for VT_BSTR
    HRESULT expected;
    std::vector<std::int32_t> changes;  // what the handler is given
};

class FileWatcherChangeTypeTest : public FileWatcherAdapterTest,
                                  public ::testing::WithParamInterface<ChangeTypeCase> {};

TEST_P(FileWatcherChangeTypeTest, TakesTheChangeTypeAsAnInteger) {
    const ChangeTypeCase& c = GetParam();
    Subscribe();
    LONG referenced = c.number;
    const Bstr text(std::wstring(c.text ? c.text : L""));
    std::vector<VARIANT> arguments;
    if (c.type != VT_EMPTY) {
        VARIANT argument;
        VariantInit(&argument);
        argument.vt = c.type;
        if (c.type == VT_I2) argument.iVal = static_cast<SHORT>(c.number);
        if (c.type == (VT_I4 | VT_BYREF)) argument.plVal = &referenced;
        if (c.type == VT_BSTR) argument.bstrVal = text.Get();
        arguments.push_back(argument);
    }
    EXPECT_HR(c.expected, watcher_->Fire(kFallbackId, arguments));
    EXPECT_EQ(events_.changes, c.changes);
}

INSTANTIATE_TEST_SUITE_P(
    Coercions, FileWatcherChangeTypeTest,
    ::testing::Values(ChangeTypeCase{"Short", VT_I2, 5, nullptr, S_OK, {5}},
                      ChangeTypeCase{"LongByReference", VT_I4 | VT_BYREF, 8, nullptr, S_OK, {8}},
                      ChangeTypeCase{"Digits", VT_BSTR, 0, L"6", S_OK, {6}},
                      ChangeTypeCase{"Word", VT_BSTR, 0, L"changed", S_OK, {0}},
                      ChangeTypeCase{"NoArgument", VT_EMPTY, 0, nullptr, DISP_E_BADPARAMCOUNT, {}}),
    [](const ::testing::TestParamInfo<ChangeTypeCase>& test) { return test.param.label; });

TEST_F(FileWatcherAdapterTest, HandsTheHandlersFailureBackAsTheEventsStatus) {
    Subscribe();
    struct Case {
        std::function<void()> fail;
        HRESULT expected;
    };
    const Case cases[] = {{[] { throw Failure(static_cast<Status>(0x800A0046u)); },
                           static_cast<HRESULT>(0x800A0046u)},
                          {[] { throw std::bad_alloc(); }, E_OUTOFMEMORY},
                          {[] { throw 1; }, E_UNEXPECTED}};
    for (const Case& failing : cases) {
        events_.during = failing.fail;
        EXPECT_HR(failing.expected, watcher_->Fire(kFallbackId, {I4(0)}));
    }
}

TEST_F(FileWatcherAdapterTest, KeepsTheAddInAliveThroughAHandlerThatUnsubscribes) {
    Subscribe();
    ULONG addInReferencesDuring = 0;
    events_.during = [&] {
        addInReferencesDuring = addIn_->References();
        subscribed_.reset();
    };
    EXPECT_HR(S_OK, watcher_->Fire(kFallbackId, {I4(1)}));
    EXPECT_EQ(addInReferencesDuring, 2u);
    EXPECT_EQ(watcher_->unadvised.size(), 1u);
}

TEST_F(FileWatcherAdapterTest, IgnoresAnEventAfterTheSubscriptionEnded) {
    watcher_->holdsSinkAfterUnadvise = true;
    Subscribe();
    subscribed_.reset();
    EXPECT_HR(S_OK, watcher_->Fire(kFallbackId, {I4(1)}));
    EXPECT_TRUE(events_.changes.empty());
    watcher_->sink.Reset();
}

struct CreationCase {
    const char* label;
    bool registered;
    bool grantsWatcherInterface;
    HRESULT adviseStatus;
    HRESULT expected;
};

class FileWatcherCreationTest : public FileWatcherAdapterTest,
                                public ::testing::WithParamInterface<CreationCase> {};

TEST_P(FileWatcherCreationTest, FailsAndHoldsNothing) {
    const CreationCase& creation = GetParam();
    if (!creation.registered) CoRevokeClassObject(registration_);
    watcher_->grantsWatcherInterface = creation.grantsWatcherInterface;
    watcher_->adviseStatus = creation.adviseStatus;
    EXPECT_HR(creation.expected, StatusOf([&] { factory_.Create(events_); }));
    EXPECT_FALSE(watcher_->sink);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, FileWatcherCreationTest,
    ::testing::Values(CreationCase{"NotRegistered", false, true, S_OK, REGDB_E_CLASSNOTREG},
                      CreationCase{"NoWatcherInterface", true, false, S_OK, E_NOINTERFACE},
                      CreationCase{"AdviseRefused", true, true, CONNECT_E_ADVISELIMIT,
                                   CONNECT_E_ADVISELIMIT}),
    [](const ::testing::TestParamInfo<CreationCase>& test) { return test.param.label; });

}  // namespace
}  // namespace brevon::win32

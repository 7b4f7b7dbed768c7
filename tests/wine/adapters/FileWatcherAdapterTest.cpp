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
#include "StatusOf.h"
#include "platform/win32/com/ComPtr.h"
#include "host/win32/HostIdentifiers.h"

namespace brevon::win32 {
namespace {

using brevon::testing::FakeDispatch;
using brevon::testing::Hex;
using brevon::testing::StatusOf;

constexpr DISPID kWatchId = 5;
// The member id of OnFileChanged when the watcher tells none.
constexpr DISPID kFallbackId = 1;

// The watcher: Watch by name, one connection point for the events interface, and its class
// information when it is given some.
class FakeWatcher final : public IDispatch,
                          public IConnectionPointContainer,
                          public IConnectionPoint,
                          public IProvideClassInfo {
  public:
    struct WatchCall {
        VARTYPE pathType;
        std::wstring path;
        VARTYPE flagsType;
        LONG flags;
    };

    ~FakeWatcher() { DropSink(); }

    // Raises an event as a connection point does; S_OK when nobody listens.
    HRESULT Fire(DISPID member, std::vector<VARIANT> arguments) {
        if (!sink) return S_OK;
        DISPPARAMS parameters{arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
        return sink->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters,
                            nullptr, nullptr, nullptr);
    }
    void DropSink() {
        if (sink) sink->Release();
        sink = nullptr;
    }

    // Settings.
    bool grantsWatcherInterface = true;
    ITypeInfo* classInfo = nullptr;
    HRESULT adviseStatus = S_OK;
    bool holdsSinkAfterUnadvise = false;

    // What happened.
    ULONG references = 1;
    IDispatch* sink = nullptr;
    bool sinkAnswersEventsInterface = false;
    int advises = 0;
    std::vector<DWORD> unadvised;
    std::vector<WatchCall> watches;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        *object = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
            (grantsWatcherInterface && IsEqualIID(iid, kFileWatcherIid)))
            *object = static_cast<IDispatch*>(this);
        else if (IsEqualIID(iid, IID_IConnectionPointContainer))
            *object = static_cast<IConnectionPointContainer*>(this);
        else if (IsEqualIID(iid, IID_IConnectionPoint))
            *object = static_cast<IConnectionPoint*>(this);
        else if (classInfo && IsEqualIID(iid, IID_IProvideClassInfo))
            *object = static_cast<IProvideClassInfo*>(this);
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID,
                                            DISPID* ids) override {
        if (_wcsicmp(names[0], L"Watch") != 0) return DISP_E_UNKNOWNNAME;
        ids[0] = kWatchId;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO*, UINT*) override {
        if (id != kWatchId) return DISP_E_MEMBERNOTFOUND;
        if (parameters->cArgs != 2) return DISP_E_BADPARAMCOUNT;
        const VARIANT& path = parameters->rgvarg[1];
        const VARIANT& flags = parameters->rgvarg[0];
        watches.push_back({path.vt, path.vt == VT_BSTR ? path.bstrVal : L"", flags.vt, flags.lVal});
        result->vt = VT_I2;
        result->iVal = -1;
        return S_OK;
    }

    // IConnectionPointContainer
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
        *point = nullptr;
        if (!IsEqualIID(iid, kFileWatcherEventsIid)) return CONNECT_E_NOCONNECTION;
        *point = this;
        AddRef();
        return S_OK;
    }

    // IConnectionPoint
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
        *iid = kFileWatcherEventsIid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* listener, DWORD* cookie) override {
        ++advises;
        if (FAILED(adviseStatus)) return adviseStatus;
        IUnknown* events = nullptr;
        sinkAnswersEventsInterface = SUCCEEDED(
            listener->QueryInterface(kFileWatcherEventsIid, reinterpret_cast<void**>(&events)));
        if (events) events->Release();
        listener->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&sink));
        *cookie = 0x5150;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
        unadvised.push_back(cookie);
        if (!holdsSinkAfterUnadvise) DropSink();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

    // IProvideClassInfo
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override {
        *info = classInfo;
        classInfo->AddRef();
        return S_OK;
    }
};

// Hands out the current test's watcher to CoCreateInstance.
class FakeWatcherClass final : public IClassFactory {
  public:
    explicit FakeWatcherClass(FakeWatcher& watcher) : watcher_(watcher) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        *object = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory))
            return E_NOINTERFACE;
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        return watcher_.QueryInterface(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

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
        ASSERT_EQ(CoRegisterClassObject(kFileWatcherClsid, &class_, CLSCTX_INPROC_SERVER,
                                        REGCLS_MULTIPLEUSE, &registration_),
                  S_OK);
    }
    void TearDown() override {
        subscribed_.reset();
        CoRevokeClassObject(registration_);
        // Nothing is held once the adapter is gone.
        EXPECT_EQ(watcher_.references, 1u);
        EXPECT_EQ(addIn_.References(), 1u);
    }

    void Subscribe() {
        subscribed_ = factory_.Create(events_);
        ASSERT_TRUE(subscribed_);
        ASSERT_TRUE(watcher_.sink);
    }

    FakeWatcher watcher_;
    FakeWatcherClass class_{watcher_};
    DWORD registration_ = 0;
    FakeDispatch addIn_;
    FileWatcherFactoryAdapter factory_{addIn_};
    RecordingEvents events_;
    std::unique_ptr<FileWatcher> subscribed_;
};

TEST_F(FileWatcherAdapterTest, WatchesWhileSubscribed) {
    Subscribe();
    EXPECT_EQ(watcher_.advises, 1);
    EXPECT_TRUE(watcher_.sinkAnswersEventsInterface);
    EXPECT_EQ(subscribed_->Watch(L"D:\\Arm\\Armdata\\Brevon.txt", 0), -1);
    ASSERT_EQ(watcher_.watches.size(), 1u);
    EXPECT_EQ(watcher_.watches[0].pathType, VT_BSTR);
    EXPECT_EQ(watcher_.watches[0].path, L"D:\\Arm\\Armdata\\Brevon.txt");
    EXPECT_EQ(watcher_.watches[0].flagsType, VT_I4);
    EXPECT_EQ(watcher_.watches[0].flags, 0);

    // Without type information the event is member 1.
    EXPECT_EQ(watcher_.Fire(kFallbackId, {I4(2)}), S_OK);
    EXPECT_EQ(events_.changes, std::vector<std::int32_t>{2});

    subscribed_.reset();
    EXPECT_EQ(watcher_.unadvised, std::vector<DWORD>{0x5150});
    EXPECT_EQ(watcher_.sink, nullptr);
}

TEST_F(FileWatcherAdapterTest, FindsTheEventByNameInTheClassInformation) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    ComPtr<ITypeLib> library;
    ASSERT_EQ(LoadTypeLibEx(self, REGKIND_NONE, library.Put()), S_OK);
    ComPtr<ITypeInfo> coclass;
    ASSERT_EQ(library->GetTypeInfoOfGuid(kFileWatcherClsid, coclass.Put()), S_OK);
    watcher_.classInfo = coclass.Get();
    Subscribe();
    EXPECT_EQ(watcher_.Fire(kFallbackId, {I4(1)}), S_OK);
    EXPECT_TRUE(events_.changes.empty());
    EXPECT_EQ(watcher_.Fire(7, {I4(3)}), S_OK);
    EXPECT_EQ(events_.changes, std::vector<std::int32_t>{3});
    subscribed_.reset();
    watcher_.classInfo = nullptr;
}

TEST_F(FileWatcherAdapterTest, TakesTheChangeTypeAsAnInteger) {
    Subscribe();
    VARIANT small;
    VariantInit(&small);
    small.vt = VT_I2;
    small.iVal = 5;
    LONG referenced = 8;
    VARIANT byReference;
    VariantInit(&byReference);
    byReference.vt = VT_I4 | VT_BYREF;
    byReference.plVal = &referenced;
    BSTR digits = SysAllocString(L"6");
    BSTR word = SysAllocString(L"changed");
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = digits;
    EXPECT_EQ(watcher_.Fire(kFallbackId, {small}), S_OK);
    EXPECT_EQ(watcher_.Fire(kFallbackId, {byReference}), S_OK);
    EXPECT_EQ(watcher_.Fire(kFallbackId, {text}), S_OK);
    EXPECT_EQ(events_.changes, (std::vector<std::int32_t>{5, 8, 6}));

    text.bstrVal = word;
    EXPECT_EQ(Hex(watcher_.Fire(kFallbackId, {text})), Hex(DISP_E_TYPEMISMATCH));
    EXPECT_EQ(Hex(watcher_.Fire(kFallbackId, {})), Hex(DISP_E_BADPARAMCOUNT));
    EXPECT_EQ(events_.changes.size(), 3u);
    SysFreeString(digits);
    SysFreeString(word);
}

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
        EXPECT_EQ(Hex(watcher_.Fire(kFallbackId, {I4(0)})), Hex(failing.expected));
    }
}

TEST_F(FileWatcherAdapterTest, KeepsTheAddInAliveThroughAHandlerThatUnsubscribes) {
    Subscribe();
    ULONG addInReferencesDuring = 0;
    events_.during = [&] {
        addInReferencesDuring = addIn_.References();
        subscribed_.reset();
    };
    EXPECT_EQ(watcher_.Fire(kFallbackId, {I4(1)}), S_OK);
    EXPECT_EQ(addInReferencesDuring, 2u);
    EXPECT_EQ(watcher_.unadvised.size(), 1u);
}

TEST_F(FileWatcherAdapterTest, IgnoresAnEventAfterTheSubscriptionEnded) {
    watcher_.holdsSinkAfterUnadvise = true;
    Subscribe();
    subscribed_.reset();
    EXPECT_EQ(watcher_.Fire(kFallbackId, {I4(1)}), S_OK);
    EXPECT_TRUE(events_.changes.empty());
    watcher_.DropSink();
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
    watcher_.grantsWatcherInterface = creation.grantsWatcherInterface;
    watcher_.adviseStatus = creation.adviseStatus;
    EXPECT_EQ(StatusOf([&] { factory_.Create(events_); }), Hex(creation.expected));
    EXPECT_EQ(watcher_.sink, nullptr);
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

// The stand-in file watcher of PWIToolBox.dll, as the add-in uses it: created by class,
// subscribed through its connection point, started by Watch, events on the creating thread.
#include <windows.h>

#include <ocidl.h>
#include <olectl.h>

#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "platform/win32/com/ComPtr.h"
#include "standin/toolbox/ChangeTypes.h"
#include "standin/toolbox/PWIToolBox.h"

using brevon::win32::ComPtr;

namespace standin::test {
namespace {

constexpr DWORD kEventWait = 5000;  // how long a change may take to arrive
constexpr DWORD kQuiet = 400;       // how long nothing must arrive to count as silence

class FileWatcherTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(CoCreateInstance(CLSID_FileWatcher, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IFileWatcher, watcher_.PutVoid()),
                  S_OK);
        cookie_ = Advise(sink_);
    }
    void TearDown() override {
        if (watcher_) {
            if (cookie_) {
                EXPECT_EQ(Point()->Unadvise(cookie_), S_OK);
            }
            watcher_.Reset();
        }
        EXPECT_EQ(sink_.References(), 0u);
        const StandInWatcherCounts counts = WatcherCounts();
        EXPECT_EQ(counts.watchers, 0);
        EXPECT_EQ(counts.sinks, 0);
    }

    ComPtr<IConnectionPoint> Point() {
        ComPtr<IConnectionPointContainer> container;
        EXPECT_EQ(watcher_.As(container), S_OK);
        ComPtr<IConnectionPoint> point;
        EXPECT_EQ(container->FindConnectionPoint(DIID__IFileWatcherEvents, point.Put()), S_OK);
        return point;
    }
    DWORD Advise(EventSink& sink) {
        DWORD cookie = 0;
        EXPECT_EQ(Point()->Advise(&sink, &cookie), S_OK);
        EXPECT_NE(cookie, 0u);
        return cookie;
    }
    SHORT Watch(const std::wstring& path) {
        BSTR text = SysAllocStringLen(path.data(), static_cast<UINT>(path.size()));
        SHORT result = 1;
        EXPECT_EQ(watcher_->Watch(text, 0, &result), S_OK);
        SysFreeString(text);
        return result;
    }
    // Pumps until `sink` has an event of `type`, then a little longer for its echoes.
    bool AwaitChange(EventSink& sink, LONG type) {
        const auto seen = [&sink, type] {
            for (const auto& event : sink.events) {
                if (event.changeType == type) return true;
            }
            return false;
        };
        Pump(kEventWait, seen);
        Pump(100);
        return seen();
    }

    ScratchFolder folder_;
    const std::wstring watched_ = folder_.Path(L"Brevon.txt");
    ComPtr<IFileWatcher> watcher_;
    EventSink sink_;
    DWORD cookie_ = 0;
};

TEST_F(FileWatcherTest, ReportsEachChangeOfTheFileOnTheCreatingThread) {
    const std::wstring other = folder_.Path(L"other.tmp");
    const struct {
        const char* change;
        std::function<void()> make;
        LONG expected;
    } kCases[] = {
        {"created", [&] { WriteFile(watched_, ""); }, kFileCreated},
        {"written", [&] { WriteFile(watched_, "12345P100\r\n"); }, kFileWritten},
        {"deleted", [&] { DeleteFileW(watched_.c_str()); }, kFileDeleted},
        {"renamed onto, absent before",
         [&] {
             WriteFile(other, "x");
             MoveFileW(other.c_str(), watched_.c_str());
         },
         kFileRenamedOnto},
        {"renamed onto, replacing it",
         [&] {
             WriteFile(other, "y");
             MoveFileExW(other.c_str(), watched_.c_str(), MOVEFILE_REPLACE_EXISTING);
         },
         kFileRenamedOnto},
        {"renamed away", [&] { MoveFileW(watched_.c_str(), other.c_str()); }, kFileRenamedAway},
    };
    EXPECT_EQ(Watch(watched_), VARIANT_TRUE);
    for (const auto& c : kCases) {
        sink_.events.clear();
        c.make();
        EXPECT_TRUE(AwaitChange(sink_, c.expected))
            << c.change << ": events " << sink_.events.size();
        for (const auto& event : sink_.events) {
            EXPECT_EQ(event.thread, GetCurrentThreadId()) << c.change;
        }
    }
}

TEST_F(FileWatcherTest, IgnoresOtherFilesInTheFolder) {
    Watch(watched_);
    const std::wstring others[] = {folder_.Path(L"Brevon.txt.bak"), folder_.Path(L"Brevon.tx"),
                                   folder_.Path(L"xBrevon.txt")};
    CreateDirectoryW(folder_.Path(L"sub").c_str(), nullptr);
    for (const auto& path : others) {
        WriteFile(path, "12345P100\r\n");
        DeleteFileW(path.c_str());
    }
    WriteFile(folder_.Path(L"sub\\Brevon.txt"), "12345P100\r\n");
    Pump(kQuiet);
    EXPECT_TRUE(sink_.events.empty()) << sink_.events.size() << " events";

    WriteFile(watched_, "x");  // still watching
    EXPECT_TRUE(AwaitChange(sink_, kFileCreated));
}

TEST_F(FileWatcherTest, EmptyPathWatchesNothing) {
    EXPECT_EQ(Watch(L""), VARIANT_FALSE);
    EXPECT_EQ(watcher_->Watch(nullptr, 0, nullptr), E_POINTER);
    SHORT result = 1;
    EXPECT_EQ(watcher_->Watch(nullptr, 0, &result), S_OK);  // a null text is the empty one
    EXPECT_EQ(result, VARIANT_FALSE);

    EXPECT_EQ(Watch(watched_), VARIANT_TRUE);
    EXPECT_EQ(Watch(L""), VARIANT_FALSE);
    WriteFile(watched_, "12345P100\r\n");
    Pump(kQuiet);
    EXPECT_TRUE(sink_.events.empty());
}

TEST_F(FileWatcherTest, SecondWatchReplacesTheFirst) {
    const std::wstring second = folder_.Path(L"second.txt");
    Watch(watched_);
    Watch(second);
    WriteFile(watched_, "12345P100\r\n");
    Pump(kQuiet);
    EXPECT_TRUE(sink_.events.empty());
    WriteFile(second, "12345P100\r\n");
    EXPECT_TRUE(AwaitChange(sink_, kFileCreated));
}

TEST_F(FileWatcherTest, WatchesAFolderThatAppearsLater) {
    const std::wstring folder = folder_.Path(L"Armdata");
    EXPECT_EQ(Watch(folder + L"\\Brevon.txt"), VARIANT_TRUE);
    CreateDirectoryW(folder.c_str(), nullptr);
    Pump(300);  // the watcher looks for its folder again every tenth of a second
    WriteFile(folder + L"\\Brevon.txt", "12345P100\r\n");
    EXPECT_TRUE(AwaitChange(sink_, kFileCreated));
}

TEST_F(FileWatcherTest, FiresNothingAfterRelease) {
    Watch(watched_);
    WriteFile(watched_, "12345P100\r\n");
    Sleep(300);        // the change is posted, not yet delivered
    watcher_.Reset();  // without unadvising: releasing ends the subscription
    cookie_ = 0;
    EXPECT_EQ(sink_.References(), 0u);
    Pump(kQuiet);
    EXPECT_TRUE(sink_.events.empty());
}

TEST_F(FileWatcherTest, SinkThatReleasesTheWatcherInAnEventEndsTheEvents) {
    EventSink second;
    Advise(second);
    cookie_ = 0;
    sink_.onEvent = [this] { watcher_.Reset(); };  // the first sink drops the last reference
    Watch(watched_);
    WriteFile(watched_, "12345P100\r\n");
    Pump(kEventWait, [this] { return !watcher_; });
    Pump(kQuiet);
    EXPECT_FALSE(watcher_);
    EXPECT_EQ(sink_.events.size(), 1u);
    EXPECT_TRUE(second.events.empty());
    EXPECT_EQ(second.References(), 0u);
}

TEST_F(FileWatcherTest, ConnectionPointAdvisesSeveralSinksAndReleasesThem) {
    const ComPtr<IConnectionPoint> point = Point();
    EXPECT_EQ(sink_.References(), 1u);

    EventSink second;
    const DWORD secondCookie = Advise(second);
    EXPECT_NE(secondCookie, cookie_);
    second.answer = E_FAIL;  // a failing sink is told again next time; the others still are
    Watch(watched_);
    WriteFile(watched_, "x");
    EXPECT_TRUE(AwaitChange(sink_, kFileCreated));
    EXPECT_FALSE(second.events.empty());
    EXPECT_EQ(WatcherCounts().sinks, 2);

    EXPECT_EQ(point->Unadvise(secondCookie), S_OK);
    EXPECT_EQ(second.References(), 0u);
    EXPECT_EQ(point->Unadvise(secondCookie), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point->Unadvise(0), CONNECT_E_NOCONNECTION);
    second.events.clear();
    sink_.events.clear();
    DeleteFileW(watched_.c_str());
    EXPECT_TRUE(AwaitChange(sink_, kFileDeleted));
    EXPECT_TRUE(second.events.empty());

    EventSink stranger;  // offers no events interface
    stranger.offersEventsInterface = false;
    DWORD cookie = 7;
    EXPECT_EQ(point->Advise(&stranger, &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(stranger.References(), 0u);
    EXPECT_EQ(point->Advise(nullptr, &cookie), E_POINTER);
    EXPECT_EQ(point->Advise(&second, nullptr), E_POINTER);

    IID iid = IID_NULL;
    EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, DIID__IFileWatcherEvents);
    ComPtr<IConnectionPointContainer> container, own;
    EXPECT_EQ(point->GetConnectionPointContainer(container.Put()), S_OK);
    ASSERT_EQ(watcher_.As(own), S_OK);
    EXPECT_EQ(container.Get(), own.Get());
    ComPtr<IConnectionPoint> none;
    EXPECT_EQ(own->FindConnectionPoint(IID_IPropertyNotifySink, none.Put()),
              CONNECT_E_NOCONNECTION);
    EXPECT_FALSE(none);
}

TEST_F(FileWatcherTest, ClassInformationNamesTheEventMember) {
    ComPtr<IProvideClassInfo2> provider;
    ASSERT_EQ(watcher_.As(provider), S_OK);
    GUID events = GUID_NULL;
    EXPECT_EQ(provider->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK);
    EXPECT_EQ(events, DIID__IFileWatcherEvents);

    ComPtr<ITypeInfo> classInfo;
    ASSERT_EQ(provider->GetClassInfo(classInfo.Put()), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(classInfo->GetTypeAttr(&attributes), S_OK);
    const WORD implemented = attributes->cImplTypes;
    EXPECT_EQ(attributes->guid, CLSID_FileWatcher);
    classInfo->ReleaseTypeAttr(attributes);

    // The way a client finds OnFileChanged: the default source interface, then the name.
    ComPtr<ITypeInfo> source;
    for (UINT i = 0; i < implemented; ++i) {
        INT flags = 0;
        ASSERT_EQ(classInfo->GetImplTypeFlags(i, &flags), S_OK);
        if (flags != (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE)) continue;
        HREFTYPE reference = 0;
        ASSERT_EQ(classInfo->GetRefTypeOfImplType(i, &reference), S_OK);
        ASSERT_EQ(classInfo->GetRefTypeInfo(reference, source.Put()), S_OK);
    }
    ASSERT_TRUE(source);
    ASSERT_EQ(source->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->guid, DIID__IFileWatcherEvents);
    EXPECT_EQ(attributes->typekind, TKIND_DISPATCH);
    source->ReleaseTypeAttr(attributes);
    wchar_t name[] = L"OnFileChanged";
    LPOLESTR names[] = {name};
    MEMBERID id = 0;
    EXPECT_EQ(source->GetIDsOfNames(names, 1, &id), S_OK);
    EXPECT_EQ(id, 1);
}

TEST_F(FileWatcherTest, WatchWorksByNameThroughDispatch) {
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(watcher_.As(dispatch), S_OK);
    VARIANT result =
        Call(*dispatch.Get(), L"Watch", {TextVariant(watched_.c_str()), LongVariant(0)});
    EXPECT_EQ(V_VT(&result), VT_I2);
    EXPECT_EQ(V_I2(&result), VARIANT_TRUE);
    WriteFile(watched_, "12345P100\r\n");
    EXPECT_TRUE(AwaitChange(sink_, kFileCreated));
}

}  // namespace
}  // namespace standin::test

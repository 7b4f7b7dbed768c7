// DllGetClassObject, the class factory and DllCanUnloadNow.
#include <windows.h>

#include <objbase.h>
#include <ocidl.h>

#include <gtest/gtest.h>

#include "AddInModule.h"
#include "component/BrevonInterfaces.h"
#include "component/ComponentIdentity.h"
#include "host/PSAddInManager.h"
#include "platform/win32/com/ComPtr.h"
#include "tests/wine/support/StatusAssertions.h"

namespace brevon::test {
namespace {

using brevon::component::kClassId;
using brevon::component::kLibraryId;
using win32::ComPtr;

void* const kUntouched = reinterpret_cast<void*>(0x1234);

ComPtr<IClassFactory> Factory() {
    ComPtr<IClassFactory> factory;
    EXPECT_HR(S_OK, AddIn().getClassObject(kClassId, IID_IClassFactory, factory.PutVoid()));
    return factory;
}

TEST(ClassFactoryTest, ForeignClassIsRefusedAndNothingHandedOut) {
    CLSID nearlyOurs = kClassId;
    nearlyOurs.Data4[7] ^= 1;
    const CLSID foreign[] = {GUID_NULL, nearlyOurs, IID__cBrevon, kLibraryId,
                             IID_IPowerSolutionAddIn};
    for (const CLSID& clsid : foreign) {
        for (const IID& iid : {IID_IClassFactory, IID_IUnknown}) {
            void* handedOut = kUntouched;
            EXPECT_HR(CLASS_E_CLASSNOTAVAILABLE, AddIn().getClassObject(clsid, iid, &handedOut));
            EXPECT_EQ(nullptr, handedOut);
        }
    }
    EXPECT_HR(S_OK, AddIn().canUnloadNow());
}

TEST(ClassFactoryTest, FactoryOffersOnlyItsInterfaces) {
    ComPtr<IUnknown> unknown;
    EXPECT_HR(S_OK, AddIn().getClassObject(kClassId, IID_IUnknown, unknown.PutVoid()));
    EXPECT_NE(nullptr, unknown.Get());

    for (const IID& iid : {IID_IDispatch, IID_IPowerSolutionAddIn, IID_IClassFactory2}) {
        void* handedOut = kUntouched;
        EXPECT_HR(E_NOINTERFACE, AddIn().getClassObject(kClassId, iid, &handedOut));
        EXPECT_EQ(nullptr, handedOut);
    }
    EXPECT_HR(E_POINTER, AddIn().getClassObject(kClassId, IID_IClassFactory, nullptr));
}

TEST(ClassFactoryTest, EachCreationGivesANewObject) {
    ComPtr<IClassFactory> factory = Factory();
    ASSERT_TRUE(factory);
    ComPtr<IUnknown> first, second;
    ASSERT_HR(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, first.PutVoid()));
    ASSERT_HR(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, second.PutVoid()));
    EXPECT_NE(first.Get(), second.Get());

    ComPtr<IPowerSolutionAddIn> addIn;
    EXPECT_HR(S_OK, factory->CreateInstance(nullptr, IID_IPowerSolutionAddIn, addIn.PutVoid()));
}

TEST(ClassFactoryTest, CreationRefusesAggregationAndUnknownInterfaces) {
    ComPtr<IClassFactory> factory = Factory();
    ASSERT_TRUE(factory);
    ComPtr<IUnknown> outer;
    ASSERT_HR(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, outer.PutVoid()));

    struct Case {
        IUnknown* outer;
        const IID& iid;
        HRESULT status;
    };
    const Case cases[] = {
        {outer.Get(), IID_IUnknown, CLASS_E_NOAGGREGATION},
        {nullptr, IID_IClassFactory, E_NOINTERFACE},
        {nullptr, IID_IPersist, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        void* handedOut = kUntouched;
        EXPECT_HR(c.status, factory->CreateInstance(c.outer, c.iid, &handedOut));
        EXPECT_EQ(nullptr, handedOut);
    }
    EXPECT_HR(E_POINTER, factory->CreateInstance(nullptr, IID_IUnknown, nullptr));
}

TEST(ClassFactoryTest, UnloadWaitsForEveryObjectAndLock) {
    ASSERT_HR(S_OK, AddIn().canUnloadNow());

    ComPtr<IClassFactory> factory = Factory();
    ASSERT_TRUE(factory);
    EXPECT_HR(S_FALSE, AddIn().canUnloadNow()) << "a factory is alive";

    ComPtr<IUnknown> object;
    ASSERT_HR(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, object.PutVoid()));
    ASSERT_HR(S_OK, factory->LockServer(TRUE));
    factory.Reset();
    EXPECT_HR(S_FALSE, AddIn().canUnloadNow()) << "an object and a lock";

    object.Reset();
    EXPECT_HR(S_FALSE, AddIn().canUnloadNow()) << "a lock";

    factory = Factory();
    ASSERT_HR(S_OK, factory->LockServer(FALSE));
    EXPECT_HR(S_FALSE, AddIn().canUnloadNow()) << "a factory is alive";
    factory.Reset();
    EXPECT_HR(S_OK, AddIn().canUnloadNow());

    // An object outlives the factory that made it.
    factory = Factory();
    ASSERT_HR(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, object.PutVoid()));
    factory.Reset();
    EXPECT_HR(S_FALSE, AddIn().canUnloadNow()) << "an object";
    object.Reset();
    EXPECT_HR(S_OK, AddIn().canUnloadNow());
}

}  // namespace
}  // namespace brevon::test

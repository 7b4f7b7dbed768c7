#pragma once
// A fresh stand-in host for each test: its manager, seen as IAddInManager and IStandInHost.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/PSAddInManager.h"
#include "platform/win32/com/ComPtr.h"
#include "standin/host/StandInControl.h"

namespace standin::test {

class HostFixture : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(CoCreateInstance(CLSID_StandInAddInManager, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IAddInManager, manager_.PutVoid()),
                  S_OK);
        ASSERT_EQ(manager_.As(host_), S_OK);
    }

    std::vector<std::wstring> Log() { return ReadLog(*host_.Get()); }
    LONG References(StandInObject which) { return OutstandingReferences(*host_.Get(), which); }
    brevon::win32::ComPtr<IDispatch> Application() {
        brevon::win32::ComPtr<IDispatch> application;
        EXPECT_EQ(manager_->GetApplication(application.Put()), S_OK);
        return application;
    }
    void Arm(const wchar_t* member, HRESULT status, LONG skip = 0) {
        BSTR name = SysAllocString(member);
        EXPECT_EQ(host_->FailNext(name, status, skip), S_OK);
        SysFreeString(name);
    }

    brevon::win32::ComPtr<IAddInManager> manager_;
    brevon::win32::ComPtr<IStandInHost> host_;
};

}  // namespace standin::test

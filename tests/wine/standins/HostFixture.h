#pragma once
// A fresh stand-in host for each test: its manager, seen as IAddInManager and IStandInHost.
#include <windows.h>

#include <wrl/client.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/PSAddInManager.h"
#include "standin/host/StandInControl.h"

namespace standin::test {

class HostFixture : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(
            CoCreateInstance(CLSID_StandInAddInManager, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IAddInManager, reinterpret_cast<void**>(manager_.GetAddressOf())),
            S_OK);
        ASSERT_EQ(manager_.As(&host_), S_OK);
    }

    std::vector<std::wstring> Log() { return ReadLog(*host_.Get()); }
    LONG References(StandInObject which) { return OutstandingReferences(*host_.Get(), which); }
    Microsoft::WRL::ComPtr<IDispatch> Application() {
        Microsoft::WRL::ComPtr<IDispatch> application;
        EXPECT_EQ(manager_->GetApplication(&application), S_OK);
        return application;
    }
    void Arm(const wchar_t* member, HRESULT status, LONG skip = 0) {
        BSTR name = SysAllocString(member);
        EXPECT_EQ(host_->FailNext(name, status, skip), S_OK);
        SysFreeString(name);
    }

    Microsoft::WRL::ComPtr<IAddInManager> manager_;
    Microsoft::WRL::ComPtr<IStandInHost> host_;
};

}  // namespace standin::test

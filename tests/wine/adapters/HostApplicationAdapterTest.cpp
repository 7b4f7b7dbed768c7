// The host application adapter against scripted stand-ins of the application, its document
// collection and its documents.
#include "host/win32/HostApplicationAdapter.h"

#include <gtest/gtest.h>

#include <optional>

#include "FakeDispatch.h"
#include "tests/wine/support/StatusAssertions.h"

namespace brevon::win32 {
namespace {

using brevon::testing::FakeDispatch;
using brevon::testing::Raises;
using brevon::testing::RecordedVariant;
using brevon::testing::Returns;
using brevon::testing::ReturnsNothing;
using brevon::testing::ReturnsText;
using brevon::testing::StatusOf;

class HostApplicationAdapterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        document_->Member(L"Name", ReturnsText(L"P100.pwi"));
        documents_->Member(L"Open", Returns(document_.Get()));
        application_->Member(L"Documents", Returns(documents_.Get()));
        application_->Member(L"RunCommand", ReturnsNothing());
    }

    void TearDown() override {
        adapter_.reset();
        // Every object handed out was released again.
        EXPECT_EQ(application_->References(), 1u);
        EXPECT_EQ(documents_->References(), 1u);
        EXPECT_EQ(document_->References(), 1u);
    }

    void ActiveDocumentIs(FakeDispatch::Handler handler) {
        application_->Member(L"ActiveDocument", std::move(handler));
    }

    ComPtr<FakeDispatch> application_ = Make<FakeDispatch>();
    ComPtr<FakeDispatch> documents_ = Make<FakeDispatch>();
    ComPtr<FakeDispatch> document_ = Make<FakeDispatch>();
    std::optional<HostApplicationAdapter> adapter_{std::in_place, *application_};
};

TEST_F(HostApplicationAdapterTest, ADocumentIsActive) {
    ActiveDocumentIs(Returns(document_.Get()));
    EXPECT_TRUE(adapter_->HasActiveDocument());
    EXPECT_EQ(document_->References(), 1u);  // released at once
    ASSERT_EQ(application_->Calls().size(), 1u);
    EXPECT_EQ(application_->Calls()[0].flags, DISPATCH_PROPERTYGET);
}

TEST_F(HostApplicationAdapterTest, NothingIsActive) {
    for (const VARTYPE nothing : {VT_EMPTY, VT_DISPATCH}) {
        ActiveDocumentIs(
            [nothing](const std::vector<RecordedVariant>&, VARIANT& result, EXCEPINFO&) {
                result.vt = nothing;
                result.pdispVal = nullptr;
                return S_OK;
            });
        SCOPED_TRACE(nothing);
        EXPECT_FALSE(adapter_->HasActiveDocument());
        EXPECT_HR(kObjectNotSet, StatusOf([&] { adapter_->ActiveDocumentName(); }));
    }
}

TEST_F(HostApplicationAdapterTest, NamesTheActiveDocument) {
    ActiveDocumentIs(Returns(document_.Get()));
    EXPECT_EQ(adapter_->ActiveDocumentName(), L"P100.pwi");
    ASSERT_EQ(document_->Calls().size(), 1u);
    EXPECT_EQ(document_->Calls()[0].member, L"Name");
    EXPECT_EQ(document_->Calls()[0].flags, DISPATCH_PROPERTYGET);
}

TEST_F(HostApplicationAdapterTest, OpensWithThePathAlone) {
    adapter_->OpenDocument(L"C:\\Ruza\\Parts\\\\P100\\P100.pwi");
    ASSERT_EQ(documents_->Calls().size(), 1u);
    const auto& open = documents_->Calls()[0];
    EXPECT_EQ(open.member, L"Open");
    EXPECT_EQ(open.flags, DISPATCH_METHOD);
    ASSERT_EQ(open.arguments.size(), 1u);
    EXPECT_EQ(open.arguments[0].Type(), VT_BSTR);
    EXPECT_EQ(open.arguments[0].Text(), L"C:\\Ruza\\Parts\\\\P100\\P100.pwi");
}

TEST_F(HostApplicationAdapterTest, RunsCommandsByNumber) {
    adapter_->RunCommand(35010);
    adapter_->RunCommand(35005);
    ASSERT_EQ(application_->Calls().size(), 2u);
    for (std::size_t index = 0; index < 2; ++index) {
        const auto& call = application_->Calls()[index];
        EXPECT_EQ(call.member, L"RunCommand");
        EXPECT_EQ(call.flags, DISPATCH_METHOD);
        ASSERT_EQ(call.arguments.size(), 1u);
        EXPECT_EQ(call.arguments[0].Type(), VT_I4);
        EXPECT_EQ(call.arguments[0].Get().lVal, index == 0 ? 35010 : 35005);
    }
}

TEST_F(HostApplicationAdapterTest, PassesOnTheHostsErrors) {
    const HRESULT kRaised = static_cast<HRESULT>(0x800A0035u);
    application_->Member(L"RunCommand", Raises(kRaised));
    EXPECT_HR(kRaised, StatusOf([&] { adapter_->RunCommand(1); }));

    documents_->Member(L"Open", Raises(kRaised));
    EXPECT_HR(kRaised, StatusOf([&] { adapter_->OpenDocument(L"x"); }));

    // A member the host does not have, and a document that is not an object.
    EXPECT_HR(DISP_E_UNKNOWNNAME, StatusOf([&] { adapter_->HasActiveDocument(); }));
    ActiveDocumentIs(ReturnsText(L"not a document"));
    EXPECT_HR(DISP_E_TYPEMISMATCH, StatusOf([&] { adapter_->HasActiveDocument(); }));
}

}  // namespace
}  // namespace brevon::win32

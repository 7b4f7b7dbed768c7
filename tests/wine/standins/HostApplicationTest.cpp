// The stand-in host application, used by name through IDispatch as the add-in uses it.
#include <windows.h>

#include <gtest/gtest.h>

#include "HostFixture.h"
#include "TestSupport.h"

using brevon::win32::ComPtr;

namespace standin::test {
namespace {

class HostApplicationTest : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        application_ = Application();
        ASSERT_TRUE(application_);
        host_->ClearLog();
    }
    void TearDown() override {
        application_.Reset();
        EXPECT_EQ(References(StandInObjectApplication), 0);
        EXPECT_EQ(References(StandInObjectDocuments), 0);
        EXPECT_EQ(References(StandInObjectDocument), 0);
    }

    // Documents.Open(path) with the optional arguments left out; answers the document.
    ComPtr<IDispatch> Open(const std::wstring& path) {
        VARIANT documents = Get(*application_.Get(), L"Documents");
        EXPECT_EQ(V_VT(&documents), VT_DISPATCH);
        if (V_VT(&documents) != VT_DISPATCH || !V_DISPATCH(&documents)) return nullptr;
        VARIANT document = Call(*V_DISPATCH(&documents), L"Open", {TextVariant(path.c_str())});
        VariantClear(&documents);
        EXPECT_EQ(V_VT(&document), VT_DISPATCH);
        ComPtr<IDispatch> opened;
        if (V_VT(&document) == VT_DISPATCH)
            opened = ComPtr<IDispatch>::Attach(V_DISPATCH(&document));
        return opened;
    }
    std::wstring ActiveName() {
        VARIANT active = Get(*application_.Get(), L"ActiveDocument");
        std::wstring name = L"<none>";
        if (V_VT(&active) == VT_DISPATCH && V_DISPATCH(&active)) {
            VARIANT text = Get(*V_DISPATCH(&active), L"Name");
            EXPECT_EQ(V_VT(&text), VT_BSTR);
            if (V_VT(&text) == VT_BSTR) name = V_BSTR(&text);
            VariantClear(&text);
        }
        VariantClear(&active);
        return name;
    }
    std::wstring ControlActiveName() {
        BSTR name = nullptr;
        EXPECT_EQ(host_->get_ActiveDocumentName(&name), S_OK);
        std::wstring text = name ? name : L"";
        SysFreeString(name);
        return text;
    }

    ComPtr<IDispatch> application_;
};

TEST_F(HostApplicationTest, RecordsTheAddInsCallsInOrder) {
    VARIANT none = Get(*application_.Get(), L"ActiveDocument");
    EXPECT_EQ(V_VT(&none), VT_DISPATCH);
    EXPECT_EQ(V_DISPATCH(&none), nullptr);
    const ComPtr<IDispatch> document = Open(L"C:\\Ruza\\Parts\\\\P1\\P1.pwi");
    EXPECT_TRUE(document);
    EXPECT_EQ(ActiveName(), L"P1.pwi");
    VARIANT nothing = Call(*application_.Get(), L"RunCommand", {LongVariant(35010)});
    EXPECT_EQ(V_VT(&nothing), VT_EMPTY);
    Call(*application_.Get(), L"RunCommand", {LongVariant(35005)});
    EXPECT_EQ(Log(), (std::vector<std::wstring>{
                         L"ActiveDocument",
                         L"Documents",
                         L"Open(\"C:\\Ruza\\Parts\\\\P1\\P1.pwi\", missing, missing, missing)",
                         L"ActiveDocument",
                         L"Name",
                         L"RunCommand(35010)",
                         L"RunCommand(35005)",
                     }));
    EXPECT_EQ(References(StandInObjectDocument), 1);  // the one held here
}

TEST_F(HostApplicationTest, OpenNamesTheDocumentByTheTextAfterTheLastBackslash) {
    const struct {
        const wchar_t* path;
        const wchar_t* name;
    } kCases[] = {
        {L"D:\\Parts\\P100\\P100.pwi", L"P100.pwi"},
        {L"P7.pwi", L"P7.pwi"},
        {L"D:\\Parts\\\\.pwi", L".pwi"},
        {L"D:\\Parts\\", L""},
        {L"D:\\a.b\\ P 2.pwi ", L" P 2.pwi "},
        {L"D:/Parts/P3.pwi", L"D:/Parts/P3.pwi"},
    };
    for (const auto& c : kCases) {
        Open(c.path);
        EXPECT_EQ(ActiveName(), c.name) << testing::PrintToString(std::wstring(c.path));
        EXPECT_EQ(ControlActiveName(), c.name);
    }
}

TEST_F(HostApplicationTest, OpeningAnOpenDocumentActivatesItAgain) {
    const ComPtr<IDispatch> first = Open(L"D:\\Parts\\P1\\P1.pwi");
    Open(L"D:\\Parts\\P2\\P2.pwi");
    EXPECT_EQ(ActiveName(), L"P2.pwi");
    const ComPtr<IDispatch> again = Open(L"D:\\PARTS\\P1\\p1.PWI");
    EXPECT_EQ(again.Get(), first.Get());
    EXPECT_EQ(ActiveName(), L"P1.pwi");
}

TEST_F(HostApplicationTest, RecordsOptionalArgumentsThatArePassed) {
    VARIANT documents = Get(*application_.Get(), L"Documents");
    ASSERT_EQ(V_VT(&documents), VT_DISPATCH);
    VARIANT flag;
    V_VT(&flag) = VT_BOOL;
    V_BOOL(&flag) = VARIANT_TRUE;
    VARIANT document =
        Call(*V_DISPATCH(&documents), L"Open", {TextVariant(L"D:\\P1.pwi"), LongVariant(2), flag});
    VariantClear(&document);
    VariantClear(&documents);
    EXPECT_EQ(Log().back(), L"Open(\"D:\\P1.pwi\", VT_I4 2, VT_BOOL -1, missing)");
}

TEST_F(HostApplicationTest, ControlSetsTheActiveDocument) {
    BSTR name = SysAllocString(L"Other.pwi");
    EXPECT_EQ(host_->SetActiveDocument(name), S_OK);
    SysFreeString(name);
    EXPECT_EQ(ActiveName(), L"Other.pwi");
    Open(L"D:\\Parts\\P1\\P1.pwi");
    name = SysAllocString(L"Other.pwi");
    EXPECT_EQ(host_->SetActiveDocument(name), S_OK);  // the same document again
    SysFreeString(name);
    EXPECT_EQ(ActiveName(), L"Other.pwi");

    EXPECT_EQ(host_->SetActiveDocument(nullptr), S_OK);
    EXPECT_EQ(ActiveName(), L"<none>");
    EXPECT_EQ(ControlActiveName(), L"");
    EXPECT_EQ(host_->put_NoDocumentAsEmpty(VARIANT_TRUE), S_OK);
    VARIANT empty = Get(*application_.Get(), L"ActiveDocument");
    EXPECT_EQ(V_VT(&empty), VT_EMPTY);
}

}  // namespace
}  // namespace standin::test

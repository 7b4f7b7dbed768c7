// The type library in resource 1 of the module, point by point.
#include <windows.h>

#include <oleauto.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AddInModule.h"
#include "CompiledTypeLibrary.h"
#include "component/BrevonInterfaces.h"
#include "component/ComponentIdentity.h"
#include "host/PSAddInManager.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/Dispatch.h"
#include "tests/wine/support/StatusAssertions.h"

namespace brevon::test {
namespace {

using win32::ComPtr;
using namespace brevon::component;

constexpr GUID kStdOleId = {0x00020430, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID kAddInManagerLibraryId = {
    0x010A4F90, 0xB6F6, 0x11D4, {0x97, 0xC9, 0x00, 0x10, 0xB5, 0x0A, 0xA7, 0xD5}};

constexpr WORD kDualFlags = TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE |
                            TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE;

// Type flags in hexadecimal, as the headers spell them.
std::string FlagsText(WORD flags) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", flags);
    return text;
}

// What GetDocumentation tells about one library, type or member.
struct Documentation {
    std::wstring name;
    bool hasDocString = false;
    bool hasHelpFile = false;
    DWORD helpContext = 0;
};

template <typename Described>
Documentation DocumentationOf(Described& described, INT member) {
    win32::Bstr name, doc, helpFile;
    Documentation result;
    EXPECT_HR(S_OK, described.GetDocumentation(member, name.Put(), doc.Put(), &result.helpContext,
                                               helpFile.Put()));
    result.hasDocString = SysStringLen(doc.Get()) > 0;
    result.hasHelpFile = SysStringLen(helpFile.Get()) > 0;
    result.name = win32::TextOfBstr(name.Get());
    return result;
}

void ExpectUndocumented(const Documentation& documentation) {
    EXPECT_FALSE(documentation.hasDocString) << documentation.name;
    EXPECT_FALSE(documentation.hasHelpFile) << documentation.name;
    EXPECT_EQ(0u, documentation.helpContext) << documentation.name;
}

// Type attributes, copied so that nothing needs releasing.
TYPEATTR AttributesOf(ITypeInfo& info) {
    TYPEATTR* attributes = nullptr;
    TYPEATTR copy{};
    EXPECT_HR(S_OK, info.GetTypeAttr(&attributes));
    if (attributes) {
        copy = *attributes;
        info.ReleaseTypeAttr(attributes);
    }
    return copy;
}

// The library that holds the type `info` refers to by `reference`.
struct Referenced {
    GUID type{};
    TYPEKIND kind{};
    GUID library{};
    WORD major = 0, minor = 0;
};

Referenced Resolve(ITypeInfo& info, HREFTYPE reference) {
    Referenced result;
    ComPtr<ITypeInfo> target;
    EXPECT_HR(S_OK, info.GetRefTypeInfo(reference, target.Put()));
    if (!target) return result;
    TYPEATTR attributes = AttributesOf(*target);
    result.type = attributes.guid;
    result.kind = attributes.typekind;
    ComPtr<ITypeLib> library;
    UINT index = 0;
    EXPECT_HR(S_OK, target->GetContainingTypeLib(library.Put(), &index));
    if (!library) return result;
    TLIBATTR* libraryAttributes = nullptr;
    EXPECT_HR(S_OK, library->GetLibAttr(&libraryAttributes));
    if (libraryAttributes) {
        result.library = libraryAttributes->guid;
        result.major = libraryAttributes->wMajorVerNum;
        result.minor = libraryAttributes->wMinorVerNum;
        library->ReleaseTLibAttr(libraryAttributes);
    }
    return result;
}

class TypeLibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_HR(S_OK, LoadTypeLibEx(AddInModulePath().c_str(), REGKIND_NONE, library_.Put()));
    }

    ComPtr<ITypeInfo> Type(UINT index) {
        ComPtr<ITypeInfo> info;
        EXPECT_HR(S_OK, library_->GetTypeInfo(index, info.Put()));
        return info;
    }
    // The vtable side of the dual interface _cBrevon.
    ComPtr<ITypeInfo> DefaultInterface() {
        ComPtr<ITypeInfo> dispatch = Type(0);
        HREFTYPE twin = 0;
        EXPECT_HR(S_OK, dispatch->GetRefTypeOfImplType(static_cast<UINT>(-1), &twin));
        ComPtr<ITypeInfo> info;
        EXPECT_HR(S_OK, dispatch->GetRefTypeInfo(twin, info.Put()));
        return info;
    }

    static CompiledTypeLibrary Compiled() {
        HRSRC resource = FindResourceW(AddInModule(), MAKEINTRESOURCEW(1), L"TYPELIB");
        HGLOBAL loaded = resource ? LoadResource(AddInModule(), resource) : nullptr;
        const auto* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
        return CompiledTypeLibrary(data, data ? SizeofResource(AddInModule(), resource) : 0);
    }

    ComPtr<ITypeLib> library_;
};

TEST_F(TypeLibraryTest, LibraryAttributes) {
    TLIBATTR* attributes = nullptr;
    ASSERT_HR(S_OK, library_->GetLibAttr(&attributes));
    EXPECT_EQ(kLibraryId, attributes->guid);
    EXPECT_EQ(0u, attributes->lcid);
    EXPECT_EQ(SYS_WIN32, attributes->syskind);
    EXPECT_EQ(2, attributes->wMajorVerNum);
    EXPECT_EQ(0, attributes->wMinorVerNum);
    // Not restricted, not a control, not hidden; "has a disk image" is the loader's.
    EXPECT_EQ(0, attributes->wLibFlags & ~LIBFLAG_FHASDISKIMAGE);
    library_->ReleaseTLibAttr(attributes);

    Documentation documentation = DocumentationOf(*library_, -1);
    EXPECT_EQ(L"DI4300BrevonAddIn", documentation.name);
    ExpectUndocumented(documentation);
}

TEST_F(TypeLibraryTest, TwoTypesInOrder) {
    struct Expected {
        const wchar_t* name;
        TYPEKIND kind;
        GUID guid;
        WORD flags;
    };
    const Expected types[] = {
        {L"_cBrevon", TKIND_DISPATCH, IID__cBrevon, kDualFlags},
        {L"cBrevon", TKIND_COCLASS, kClassId, TYPEFLAG_FCANCREATE},
    };
    ASSERT_EQ(2u, library_->GetTypeInfoCount());
    for (UINT index = 0; index < 2; ++index) {
        SCOPED_TRACE(::testing::Message() << "type " << index);
        const Expected& expected = types[index];
        ComPtr<ITypeInfo> info = Type(index);
        ASSERT_TRUE(info);
        TYPEATTR attributes = AttributesOf(*info);
        EXPECT_EQ(expected.kind, attributes.typekind);
        EXPECT_EQ(expected.guid, attributes.guid);
        // The loader's dispatch view of a dual interface drops "OLE Automation", so the
        // flags are read as stored (and, for _cBrevon, from its vtable view below).
        EXPECT_EQ(FlagsText(expected.flags), FlagsText(Compiled().StoredTypeFlags(index).value_or(0)));
        if (expected.kind == TKIND_COCLASS) {
            EXPECT_EQ(FlagsText(expected.flags), FlagsText(attributes.wTypeFlags));
        }
        EXPECT_EQ(1, attributes.wMajorVerNum);
        EXPECT_EQ(0, attributes.wMinorVerNum);
        EXPECT_EQ(0u, attributes.lcid);
        EXPECT_EQ(0u, attributes.cVars);
        TYPEKIND kind{};
        EXPECT_HR(S_OK, library_->GetTypeInfoType(index, &kind));
        EXPECT_EQ(expected.kind, kind);

        Documentation documentation = DocumentationOf(*library_, static_cast<INT>(index));
        EXPECT_EQ(expected.name, documentation.name);
        ExpectUndocumented(documentation);
        ExpectUndocumented(DocumentationOf(*info, MEMBERID_NIL));
    }
}

TEST_F(TypeLibraryTest, DefaultInterfaceIsDualOverIDispatchWithTheTwoAccessors) {
    ComPtr<ITypeInfo> dispatch = Type(0);
    ComPtr<ITypeInfo> vtable = DefaultInterface();
    ASSERT_TRUE(dispatch && vtable);

    // Both sides derive from stdole2's IDispatch.
    for (ITypeInfo* side : {dispatch.Get(), vtable.Get()}) {
        TYPEATTR attributes = AttributesOf(*side);
        ASSERT_EQ(1, attributes.cImplTypes);
        HREFTYPE base = 0;
        ASSERT_HR(S_OK, side->GetRefTypeOfImplType(0, &base));
        Referenced referenced = Resolve(*side, base);
        EXPECT_EQ(IID_IDispatch, referenced.type);
        EXPECT_EQ(kStdOleId, referenced.library);
        EXPECT_EQ(2, referenced.major);
        EXPECT_EQ(0, referenced.minor);
    }

    TYPEATTR attributes = AttributesOf(*vtable);
    EXPECT_EQ(TKIND_INTERFACE, attributes.typekind);
    EXPECT_EQ(FlagsText(kDualFlags), FlagsText(attributes.wTypeFlags));
    EXPECT_EQ(IID__cBrevon, attributes.guid);
    EXPECT_EQ(2, attributes.cFuncs) << "members of its own";
    EXPECT_EQ(9u * sizeof(void*), attributes.cbSizeVft) << "IDispatch's seven, then two";

    struct Expected {
        INVOKEKIND invkind;
        SHORT vtableOffset;
        VARTYPE parameter;  // VT_PTR: to a BSTR
        USHORT parameterFlags;
    };
    const Expected members[] = {
        {INVOKE_PROPERTYGET, 7 * sizeof(void*), VT_PTR, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL},
        {INVOKE_PROPERTYPUT, 8 * sizeof(void*), VT_BSTR, PARAMFLAG_FIN},
    };
    for (UINT index = 0; index < 2; ++index) {
        SCOPED_TRACE(::testing::Message() << "member " << index);
        const Expected& expected = members[index];
        FUNCDESC* function = nullptr;
        ASSERT_HR(S_OK, vtable->GetFuncDesc(index, &function));
        EXPECT_EQ(kDispIdBvnPath, function->memid);
        EXPECT_EQ(expected.invkind, function->invkind);
        EXPECT_EQ(FUNC_PUREVIRTUAL, function->funckind);
        EXPECT_EQ(CC_STDCALL, function->callconv);
        EXPECT_EQ(expected.vtableOffset, function->oVft);
        EXPECT_EQ(VT_HRESULT, function->elemdescFunc.tdesc.vt);
        EXPECT_EQ(0, function->wFuncFlags);
        EXPECT_EQ(0, function->cParamsOpt);
        ASSERT_EQ(1, function->cParams);
        const ELEMDESC& parameter = function->lprgelemdescParam[0];
        EXPECT_EQ(expected.parameter, parameter.tdesc.vt);
        if (parameter.tdesc.vt == VT_PTR) {
            EXPECT_EQ(VT_BSTR, parameter.tdesc.lptdesc->vt);
        }
        EXPECT_EQ(expected.parameterFlags, parameter.paramdesc.wParamFlags);
        vtable->ReleaseFuncDesc(function);

        win32::Bstr name;
        UINT count = 0;
        EXPECT_HR(S_OK, vtable->GetNames(kDispIdBvnPath, name.Put(), 1, &count));
        EXPECT_EQ(L"sBvnPath", win32::TextOfBstr(name.Get()));
    }
    ExpectUndocumented(DocumentationOf(*vtable, kDispIdBvnPath));

    // The dispatch side ends with the same two members.
    attributes = AttributesOf(*dispatch);
    ASSERT_GE(attributes.cFuncs, 2);
    for (WORD index = attributes.cFuncs - 2; index < attributes.cFuncs; ++index) {
        FUNCDESC* function = nullptr;
        ASSERT_HR(S_OK, dispatch->GetFuncDesc(index, &function));
        EXPECT_EQ(kDispIdBvnPath, function->memid);
        dispatch->ReleaseFuncDesc(function);
    }
}

TEST_F(TypeLibraryTest, ClassImplementsItsDefaultInterfaceThenTheHostInterface) {
    ComPtr<ITypeInfo> coclass = Type(1);
    ASSERT_TRUE(coclass);
    TYPEATTR attributes = AttributesOf(*coclass);
    EXPECT_EQ(0, attributes.cFuncs);
    ASSERT_EQ(2, attributes.cImplTypes);

    struct Expected {
        GUID type;
        TYPEKIND kind;
        INT flags;
        GUID library;
        WORD major;
    };
    const Expected implemented[] = {
        {IID__cBrevon, TKIND_DISPATCH, IMPLTYPEFLAG_FDEFAULT, kLibraryId, 2},
        {IID_IPowerSolutionAddIn, TKIND_INTERFACE, 0, kAddInManagerLibraryId, 1},
    };
    for (UINT index = 0; index < 2; ++index) {
        SCOPED_TRACE(::testing::Message() << "implemented type " << index);
        const Expected& expected = implemented[index];
        INT flags = -1;
        EXPECT_HR(S_OK, coclass->GetImplTypeFlags(index, &flags));
        EXPECT_EQ(expected.flags, flags);
        HREFTYPE reference = 0;
        ASSERT_HR(S_OK, coclass->GetRefTypeOfImplType(index, &reference));
        Referenced referenced = Resolve(*coclass, reference);
        EXPECT_EQ(expected.type, referenced.type);
        EXPECT_EQ(expected.kind, referenced.kind);
        EXPECT_EQ(expected.library, referenced.library);
        EXPECT_EQ(expected.major, referenced.major);
        EXPECT_EQ(0, referenced.minor);
    }
}

TEST_F(TypeLibraryTest, ReferencedLibrariesAreNamedByTheirFiles) {
    std::vector<LibraryReference> references = Compiled().References();
    std::sort(references.begin(), references.end(),
              [](const auto& a, const auto& b) { return a.file < b.file; });

    ASSERT_EQ(2u, references.size());
    EXPECT_EQ("PSAddInManager.dll", references[0].file);
    EXPECT_EQ(kAddInManagerLibraryId, references[0].library);
    EXPECT_EQ(1, references[0].major);
    EXPECT_EQ(0, references[0].minor);
    EXPECT_EQ("stdole2.tlb", references[1].file);
    EXPECT_EQ(kStdOleId, references[1].library);
    EXPECT_EQ(2, references[1].major);
    EXPECT_EQ(0, references[1].minor);
}

}  // namespace
}  // namespace brevon::test

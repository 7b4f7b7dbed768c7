// Writes the add-in's type library DI4300BrevonAddIn.tlb with the platform's type-library
// writer. widl cannot make a class implement an interface of an imported library without
// copying it in, and the host's add-in manager looks for IPowerSolutionAddIn in its own
// library; so the references here are real ones, to stdole2.tlb and PSAddInManager.dll.
//
//   MakeTypeLib <output.tlb> <folder holding PSAddInManager.dll>
#include <windows.h>

#include <oleauto.h>

#include <cstdio>
#include <string>

#include "identity/Identity.h"

namespace {

constexpr GUID kLibraryId = BREVON_LIBRARY_ID_INITIALIZER;
constexpr GUID kInterfaceId = BREVON_INTERFACE_ID_INITIALIZER;
constexpr GUID kClassId = BREVON_CLASS_ID_INITIALIZER;
constexpr GUID kPowerSolutionAddInId = {
    0x010A4F98, 0xB6F6, 0x11D4, {0x97, 0xC9, 0x00, 0x10, 0xB5, 0x0A, 0xA7, 0xD5}};
constexpr MEMBERID kBvnPathId = 0x4003000B;

// A failed step ends the tool with the step's name and status.
struct StepFailed {
    const char* step;
    HRESULT status;
};

void Check(HRESULT status, const char* step) {
    if (FAILED(status)) throw StepFailed{step, status};
}

// Owns one interface reference.
template <typename T>
class Ref {
  public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() {
        if (p_) p_->Release();
    }
    T** Put() { return &p_; }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

  private:
    T* p_ = nullptr;
};

std::wstring WindowsPath(std::wstring path) {
    if (!path.empty() && path[0] == L'/') path.insert(0, L"Z:");
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

// The type description of one interface taken from an existing library, loaded by plain
// name so that the reference records just the file name.
void TypeInfoOf(const wchar_t* library, const GUID& id, ITypeInfo** info) {
    Ref<ITypeLib> lib;
    Check(LoadTypeLibEx(library, REGKIND_NONE, lib.Put()), "LoadTypeLibEx");
    Check(lib->GetTypeInfoOfGuid(id, info), "GetTypeInfoOfGuid");
}

// `sBvnPath`: [propget] HRESULT sBvnPath([out, retval] BSTR*); [propput] HRESULT sBvnPath([in]
// BSTR).
void AddBvnPath(ICreateTypeInfo* type) {
    TYPEDESC bstr{};
    bstr.vt = VT_BSTR;
    TYPEDESC bstrPointer{};
    bstrPointer.vt = VT_PTR;
    bstrPointer.lptdesc = &bstr;

    ELEMDESC out{};
    out.tdesc = bstrPointer;
    out.paramdesc.wParamFlags = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;
    ELEMDESC in{};
    in.tdesc = bstr;
    in.paramdesc.wParamFlags = PARAMFLAG_FIN;

    FUNCDESC get{};
    get.memid = kBvnPathId;
    get.funckind = FUNC_PUREVIRTUAL;
    get.invkind = INVOKE_PROPERTYGET;
    get.callconv = CC_STDCALL;
    get.cParams = 1;
    get.lprgelemdescParam = &out;
    get.elemdescFunc.tdesc.vt = VT_HRESULT;

    FUNCDESC put = get;
    put.invkind = INVOKE_PROPERTYPUT;
    put.lprgelemdescParam = &in;

    LPOLESTR names[] = {const_cast<LPOLESTR>(L"sBvnPath"), const_cast<LPOLESTR>(L"sBvnPath")};
    Check(type->AddFuncDesc(0, &get), "AddFuncDesc get");
    Check(type->SetFuncAndParamNames(0, names, 2), "SetFuncAndParamNames get");
    Check(type->AddFuncDesc(1, &put), "AddFuncDesc put");
    Check(type->SetFuncAndParamNames(1, names, 1), "SetFuncAndParamNames put");
}

void Write(const std::wstring& output) {
    Ref<ITypeInfo> dispatch;
    TypeInfoOf(L"stdole2.tlb", IID_IDispatch, dispatch.Put());
    Ref<ITypeInfo> addIn;
    TypeInfoOf(L"PSAddInManager.dll", kPowerSolutionAddInId, addIn.Put());

    Ref<ICreateTypeLib2> lib;
    Check(CreateTypeLib2(SYS_WIN32, output.c_str(), lib.Put()), "CreateTypeLib2");
    Check(lib->SetName(const_cast<LPOLESTR>(L"" BREVON_LIBRARY_NAME)), "SetName");
    Check(lib->SetGuid(kLibraryId), "SetGuid");
    Check(lib->SetVersion(BREVON_LIBRARY_MAJOR, BREVON_LIBRARY_MINOR), "SetVersion");
    Check(lib->SetLcid(LANG_NEUTRAL), "SetLcid");
    Check(lib->SetLibFlags(0), "SetLibFlags");

    Ref<ICreateTypeInfo> iface;
    Check(lib->CreateTypeInfo(const_cast<LPOLESTR>(L"" BREVON_INTERFACE_NAME), TKIND_INTERFACE,
                              iface.Put()),
          "CreateTypeInfo _cBrevon");
    Check(iface->SetGuid(kInterfaceId), "SetGuid _cBrevon");
    Check(iface->SetVersion(1, 0), "SetVersion _cBrevon");
    HREFTYPE dispatchRef = 0;
    Check(iface->AddRefTypeInfo(dispatch.get(), &dispatchRef), "AddRefTypeInfo IDispatch");
    Check(iface->AddImplType(0, dispatchRef), "AddImplType IDispatch");
    Check(iface->SetTypeFlags(TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE |
                              TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE),
          "SetTypeFlags _cBrevon");
    AddBvnPath(iface.get());
    Check(iface->LayOut(), "LayOut _cBrevon");

    Ref<ICreateTypeInfo> coclass;
    Check(lib->CreateTypeInfo(const_cast<LPOLESTR>(L"" BREVON_CLASS_NAME), TKIND_COCLASS,
                              coclass.Put()),
          "CreateTypeInfo cBrevon");
    Check(coclass->SetGuid(kClassId), "SetGuid cBrevon");
    Check(coclass->SetVersion(1, 0), "SetVersion cBrevon");
    Ref<ITypeInfo> ifaceInfo;
    Check(iface->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(ifaceInfo.Put())),
          "ITypeInfo of _cBrevon");
    HREFTYPE ifaceRef = 0;
    Check(coclass->AddRefTypeInfo(ifaceInfo.get(), &ifaceRef), "AddRefTypeInfo _cBrevon");
    Check(coclass->AddImplType(0, ifaceRef), "AddImplType _cBrevon");
    Check(coclass->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT), "SetImplTypeFlags _cBrevon");
    HREFTYPE addInRef = 0;
    Check(coclass->AddRefTypeInfo(addIn.get(), &addInRef), "AddRefTypeInfo IPowerSolutionAddIn");
    Check(coclass->AddImplType(1, addInRef), "AddImplType IPowerSolutionAddIn");
    Check(coclass->SetImplTypeFlags(1, 0), "SetImplTypeFlags IPowerSolutionAddIn");
    // Last: Wine's AddImplType may add "dispatchable", which a class must not carry.
    Check(coclass->SetTypeFlags(TYPEFLAG_FCANCREATE), "SetTypeFlags cBrevon");
    Check(coclass->LayOut(), "LayOut cBrevon");

    Check(lib->SaveAllChanges(), "SaveAllChanges");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: MakeTypeLib <output.tlb> <folder of PSAddInManager.dll>\n");
        return 2;
    }
    try {
        std::wstring output = WindowsPath(argv[1]);
        if (!SetCurrentDirectoryW(WindowsPath(argv[2]).c_str())) {
            std::fprintf(stderr, "MakeTypeLib: cannot enter %ls\n", argv[2]);
            return 1;
        }
        DeleteFileW(output.c_str());
        Write(output);
        return 0;
    } catch (const StepFailed& failure) {
        std::fprintf(stderr, "MakeTypeLib: %s failed with 0x%08lX\n", failure.step,
                     static_cast<unsigned long>(failure.status));
    } catch (...) {
        std::fprintf(stderr, "MakeTypeLib: unexpected failure\n");
    }
    return 1;
}

// Creates the add-in as the host's add-in manager does: by its programmatic identifier,
// through COM, asking for IPowerSolutionAddIn. Prints each step; exits 0 when all succeed.
#include <windows.h>

#include <objbase.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <cstdio>

#include "component/BrevonInterfaces.h"
#include "host/PSAddInManager.h"

namespace {

using Microsoft::WRL::ComPtr;

constexpr wchar_t kProgId[] = L"DI4300BrevonAddIn.cBrevon";

bool Step(HRESULT status, const char* what) {
    if (FAILED(status)) {
        std::printf("%s failed: 0x%08lX\n", what, static_cast<unsigned long>(status));
        return false;
    }
    return true;
}

int Run() {
    CLSID clsid{};
    if (!Step(CLSIDFromProgID(kProgId, &clsid), "looking up DI4300BrevonAddIn.cBrevon")) return 1;
    wchar_t text[40] = {};
    StringFromGUID2(clsid, text, 40);
    std::printf("DI4300BrevonAddIn.cBrevon is class %ls\n", text);

    ComPtr<IPowerSolutionAddIn> addIn;
    if (!Step(
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPowerSolutionAddIn, &addIn),
            "creating it for IPowerSolutionAddIn"))
        return 1;
    std::printf("created cBrevon; it offers IPowerSolutionAddIn\n");

    // The default interface, by name as a script would use it.
    ComPtr<IDispatch> dispatch;
    if (!Step(addIn.As(&dispatch), "asking for IDispatch")) return 1;
    LPOLESTR name = const_cast<LPOLESTR>(L"sBvnPath");
    DISPID id = 0;
    if (!Step(dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id),
              "finding sBvnPath"))
        return 1;
    DISPPARAMS none{};
    VARIANT value;
    VariantInit(&value);
    if (!Step(dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                               &value, nullptr, nullptr),
              "reading sBvnPath"))
        return 1;
    std::printf("sBvnPath (dispatch id 0x%08lX) reads \"%ls\" before connecting\n",
                static_cast<unsigned long>(id), value.vt == VT_BSTR ? value.bstrVal : L"?");
    VariantClear(&value);

    dispatch.Reset();
    addIn.Reset();
    CoFreeUnusedLibraries();
    std::printf("released the add-in\n");
    return 0;
}

}  // namespace

int wmain() {
    if (!Step(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), "starting COM")) return 1;
    int status = Run();
    CoUninitialize();
    return status;
}

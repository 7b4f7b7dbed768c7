// Creates the add-in as a client does, by its class identifier and by its programmatic
// identifier, and prints what each attempt gave, one line each:
//   class {the add-in's class identifier}: created, offers IPowerSolutionAddIn
//   name DI4300BrevonAddIn.cBrevon: 0x800401F3
// Exits 0 when both attempts gave an object that offers IPowerSolutionAddIn, 1 otherwise.
#include <windows.h>

#include <cwchar>

#include "host/PSAddInManager.h"
#include "identity/Identity.h"
#include "platform/win32/com/ComPtr.h"

namespace {

using brevon::win32::ComPtr;

constexpr wchar_t kClassIdText[] = L"" BREVON_CLASS_ID;
constexpr wchar_t kProgId[] = L"" BREVON_PROG_ID;

// Prints the outcome of one creation; true when the object offers the host's interface.
bool Report(const wchar_t* how, const wchar_t* what, HRESULT status,
            const ComPtr<IUnknown>& object) {
    if (FAILED(status)) {
        std::wprintf(L"%ls %ls: 0x%08lX\n", how, what, static_cast<unsigned long>(status));
        return false;
    }
    ComPtr<IPowerSolutionAddIn> addIn;
    const HRESULT asked = object.QueryInterface(IID_IPowerSolutionAddIn, addIn);
    if (FAILED(asked)) {
        std::wprintf(L"%ls %ls: created, but IPowerSolutionAddIn is refused with 0x%08lX\n", how,
                     what, static_cast<unsigned long>(asked));
        return false;
    }
    std::wprintf(L"%ls %ls: created, offers IPowerSolutionAddIn\n", how, what);
    return true;
}

bool ByClass() {
    CLSID classId{};
    if (FAILED(CLSIDFromString(kClassIdText, &classId))) return false;
    ComPtr<IUnknown> object;
    const HRESULT status =
        CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.PutVoid());
    return Report(L"class", kClassIdText, status, object);
}

bool ByName() {
    CLSID classId{};
    ComPtr<IUnknown> object;
    HRESULT status = CLSIDFromProgID(kProgId, &classId);
    if (SUCCEEDED(status)) {
        status = CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  object.PutVoid());
    }
    return Report(L"name", kProgId, status, object);
}

}  // namespace

int wmain() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    const bool byClass = ByClass();
    const bool byName = ByName();
    CoUninitialize();
    return byClass && byName ? 0 : 1;
}

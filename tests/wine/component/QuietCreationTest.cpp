// Loading the module and creating, using and releasing a cBrevon object run none of the
// add-in's code: no registry value, no file, no window, no box, no other COM object. A fresh
// copy of the module is loaded, and its imports are redirected to recorders that refuse.
#include <windows.h>

#include <objbase.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AddInModule.h"
#include "PeImage.h"
#include "component/BrevonInterfaces.h"
#include "component/ComponentIdentity.h"
#include "host/PSAddInManager.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/Dispatch.h"
#include "tests/wine/support/Handles.h"
#include "tests/wine/support/StatusAssertions.h"

namespace brevon::test {
namespace {

using win32::ComPtr;

std::vector<std::string> gCalls;

#define REFUSE(name, result) \
    gCalls.push_back(#name); \
    return result

LSTATUS WINAPI RecordRegOpenKeyExW(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY) {
    REFUSE(RegOpenKeyExW, ERROR_ACCESS_DENIED);
}
LSTATUS WINAPI RecordRegOpenKeyExA(HKEY, LPCSTR, DWORD, REGSAM, PHKEY) {
    REFUSE(RegOpenKeyExA, ERROR_ACCESS_DENIED);
}
LSTATUS WINAPI RecordRegCreateKeyExW(HKEY, LPCWSTR, DWORD, LPWSTR, DWORD, REGSAM,
                                     LPSECURITY_ATTRIBUTES, PHKEY, LPDWORD) {
    REFUSE(RegCreateKeyExW, ERROR_ACCESS_DENIED);
}
LSTATUS WINAPI RecordRegQueryValueExW(HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD) {
    REFUSE(RegQueryValueExW, ERROR_ACCESS_DENIED);
}
LSTATUS WINAPI RecordRegGetValueW(HKEY, LPCWSTR, LPCWSTR, DWORD, LPDWORD, PVOID, LPDWORD) {
    REFUSE(RegGetValueW, ERROR_ACCESS_DENIED);
}
LSTATUS WINAPI RecordRegSetValueExW(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD) {
    REFUSE(RegSetValueExW, ERROR_ACCESS_DENIED);
}
LSTATUS WINAPI RecordRegDeleteTreeW(HKEY, LPCWSTR) {
    REFUSE(RegDeleteTreeW, ERROR_ACCESS_DENIED);
}
int WINAPI RecordMessageBoxW(HWND, LPCWSTR, LPCWSTR, UINT) {
    REFUSE(MessageBoxW, 0);
}
int WINAPI RecordMessageBoxExW(HWND, LPCWSTR, LPCWSTR, UINT, WORD) {
    REFUSE(MessageBoxExW, 0);
}
HWND WINAPI RecordCreateWindowExW(DWORD, LPCWSTR, LPCWSTR, DWORD, int, int, int, int, HWND, HMENU,
                                  HINSTANCE, LPVOID) {
    REFUSE(CreateWindowExW, nullptr);
}
INT_PTR WINAPI RecordDialogBoxParamW(HINSTANCE, LPCWSTR, HWND, DLGPROC, LPARAM) {
    REFUSE(DialogBoxParamW, -1);
}
INT_PTR WINAPI RecordDialogBoxIndirectParamW(HINSTANCE, LPCDLGTEMPLATEW, HWND, DLGPROC, LPARAM) {
    REFUSE(DialogBoxIndirectParamW, -1);
}
HWND WINAPI RecordCreateDialogParamW(HINSTANCE, LPCWSTR, HWND, DLGPROC, LPARAM) {
    REFUSE(CreateDialogParamW, nullptr);
}
HWND WINAPI RecordCreateDialogIndirectParamW(HINSTANCE, LPCDLGTEMPLATEW, HWND, DLGPROC, LPARAM) {
    REFUSE(CreateDialogIndirectParamW, nullptr);
}
HRESULT WINAPI RecordCoCreateInstance(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*) {
    REFUSE(CoCreateInstance, E_ACCESSDENIED);
}
HRESULT WINAPI RecordCoCreateInstanceEx(REFCLSID, IUnknown*, DWORD, COSERVERINFO*, DWORD,
                                        MULTI_QI*) {
    REFUSE(CoCreateInstanceEx, E_ACCESSDENIED);
}
HRESULT WINAPI RecordCoGetClassObject(REFCLSID, DWORD, LPVOID, REFIID, LPVOID*) {
    REFUSE(CoGetClassObject, E_ACCESSDENIED);
}
HANDLE WINAPI RecordCreateFileW(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                                HANDLE) {
    REFUSE(CreateFileW, INVALID_HANDLE_VALUE);
}
DWORD WINAPI RecordGetFileAttributesW(LPCWSTR) {
    REFUSE(GetFileAttributesW, INVALID_FILE_ATTRIBUTES);
}
BOOL WINAPI RecordDeleteFileW(LPCWSTR) {
    REFUSE(DeleteFileW, FALSE);
}

#undef REFUSE

struct Recorder {
    const char* dll;
    const char* function;
    void* replacement;
};

#define RECORDER(dll, name) \
    { dll, #name, reinterpret_cast<void*>(&Record##name) }
const Recorder kRecorders[] = {
    RECORDER("ADVAPI32.dll", RegOpenKeyExW),
    RECORDER("ADVAPI32.dll", RegOpenKeyExA),
    RECORDER("ADVAPI32.dll", RegCreateKeyExW),
    RECORDER("ADVAPI32.dll", RegQueryValueExW),
    RECORDER("ADVAPI32.dll", RegGetValueW),
    RECORDER("ADVAPI32.dll", RegSetValueExW),
    RECORDER("ADVAPI32.dll", RegDeleteTreeW),
    RECORDER("USER32.dll", MessageBoxW),
    RECORDER("USER32.dll", MessageBoxExW),
    RECORDER("USER32.dll", CreateWindowExW),
    RECORDER("USER32.dll", DialogBoxParamW),
    RECORDER("USER32.dll", DialogBoxIndirectParamW),
    RECORDER("USER32.dll", CreateDialogParamW),
    RECORDER("USER32.dll", CreateDialogIndirectParamW),
    RECORDER("ole32.dll", CoCreateInstance),
    RECORDER("ole32.dll", CoCreateInstanceEx),
    RECORDER("ole32.dll", CoGetClassObject),
    RECORDER("KERNEL32.dll", CreateFileW),
    RECORDER("KERNEL32.dll", GetFileAttributesW),
    RECORDER("KERNEL32.dll", DeleteFileW),
};
#undef RECORDER

BOOL CALLBACK CollectOwnWindow(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) reinterpret_cast<std::set<HWND>*>(found)->insert(window);
    return TRUE;
}

std::set<HWND> OwnWindows() {
    std::set<HWND> windows;
    EnumWindows(CollectOwnWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// A copy of the add-in module, loaded afresh and removed at the end.
class ModuleCopy {
  public:
    ModuleCopy() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"brevon-quiet";
        CreateDirectoryW(folder_.c_str(), nullptr);
        path_ = folder_ + L"\\DI4300BrevonAddIn.dll";
        if (CopyFileW(AddInModulePath().c_str(), path_.c_str(), FALSE))
            module_.Reset(LoadLibraryW(path_.c_str()));
    }
    ModuleCopy(const ModuleCopy&) = delete;
    ModuleCopy& operator=(const ModuleCopy&) = delete;
    ~ModuleCopy() {
        module_.Reset();
        DeleteFileW(path_.c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    HMODULE get() const { return module_.Get(); }

  private:
    std::wstring folder_, path_;
    testing::UniqueModule module_;
};

TEST(QuietCreationTest, LoadingCreatingAndReleasingRunNoAddInCode) {
    const std::set<HWND> before = OwnWindows();
    ModuleCopy copy;
    ASSERT_NE(nullptr, copy.get());
    ASSERT_NE(AddInModule(), copy.get());
    EXPECT_EQ(before, OwnWindows()) << "loading showed a window";

    gCalls.clear();
    std::vector<std::unique_ptr<ImportPatch>> patches;
    for (const Recorder& recorder : kRecorders)
        patches.push_back(std::make_unique<ImportPatch>(copy.get(), recorder.dll, recorder.function,
                                                        recorder.replacement));
    const AddInExports exports = ExportsOf(copy.get());
    {
        ComPtr<IClassFactory> factory;
        ASSERT_HR(S_OK, exports.getClassObject(brevon::component::kClassId, IID_IClassFactory,
                                               factory.PutVoid()));
        ComPtr<_cBrevon> object;
        ASSERT_HR(S_OK, factory->CreateInstance(nullptr, IID__cBrevon, object.PutVoid()));
        ComPtr<IPowerSolutionAddIn> addIn;
        ASSERT_HR(S_OK, object.As(addIn));
        win32::Bstr path;
        EXPECT_HR(S_OK, object->get_sBvnPath(path.Put()));
        EXPECT_HR(S_OK, object->put_sBvnPath(path.Get()));
    }
    EXPECT_HR(S_OK, exports.canUnloadNow());
    EXPECT_EQ(std::vector<std::string>{}, gCalls);
    EXPECT_EQ(before, OwnWindows()) << "creating showed a window";

    // The recorders do see the module's calls: registration is refused, and says so only
    // by its status code.
    EXPECT_HR(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), exports.registerServer());
    EXPECT_FALSE(gCalls.empty());
}

}  // namespace
}  // namespace brevon::test

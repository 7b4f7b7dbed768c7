#include "tools/bench/StartUpRows.h"

#include <objbase.h>
#include <wincrypt.h>

#include <cstdint>
#include <string>

#include "core/Failure.h"
#include "platform/win32/com/ComPtr.h"
#include "tools/bench/Deviation.h"
#include "tools/bench/EmptyServer.h"

namespace brevon::bench {
namespace {

using win32::ComPtr;
using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

constexpr int kWarmUp = 10;

// The file COM loads for a class: its InprocServer32.
std::wstring ServerPath(const CLSID& server) {
    wchar_t text[40] = {};
    StringFromGUID2(server, text, 40);
    const std::wstring key = std::wstring(L"CLSID\\") + text + L"\\InprocServer32";
    wchar_t path[MAX_PATH] = {};
    DWORD size = sizeof path;
    Check(HRESULT_FROM_WIN32(RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ,
                                          nullptr, path, &size)));
    return path;
}

// What a module brings to its load, read from its headers in a mapping without imports.
struct Image {
    std::uintptr_t preferredBase = 0;
    DWORD size = 0;
    double relocations = 0, importedDlls = 0, importedFunctions = 0, tlsCallbacks = 0,
           resourceBytes = 0;
};

Image Inspect(const std::wstring& path) {
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    Expect(module != nullptr, "a module would not map");
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_OPTIONAL_HEADER32& header = nt->OptionalHeader;
    const auto directory = [&](int entry) { return header.DataDirectory[entry]; };
    Image image;
    image.preferredBase = header.ImageBase;
    image.size = header.SizeOfImage;
    // The header's base is where the module is now; relocated, the loader changed it.
    const std::uintptr_t loadedBase = reinterpret_cast<std::uintptr_t>(module);

    const IMAGE_DATA_DIRECTORY relocations = directory(IMAGE_DIRECTORY_ENTRY_BASERELOC);
    for (DWORD offset = 0; offset < relocations.Size;) {
        const auto* block = reinterpret_cast<const IMAGE_BASE_RELOCATION*>(
            base + relocations.VirtualAddress + offset);
        if (block->SizeOfBlock < sizeof *block) break;
        const auto* entries = reinterpret_cast<const WORD*>(block + 1);
        const DWORD count = (block->SizeOfBlock - sizeof *block) / sizeof(WORD);
        for (DWORD i = 0; i < count; ++i) {
            if ((entries[i] >> 12) != IMAGE_REL_BASED_ABSOLUTE) image.relocations += 1;
        }
        offset += block->SizeOfBlock;
    }
    const IMAGE_DATA_DIRECTORY imports = directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (imports.Size != 0) {
        for (const auto* dll =
                 reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
             dll->Name != 0; ++dll) {
            image.importedDlls += 1;
            const DWORD names = dll->OriginalFirstThunk ? dll->OriginalFirstThunk : dll->FirstThunk;
            for (const auto* thunk = reinterpret_cast<const IMAGE_THUNK_DATA32*>(base + names);
                 thunk->u1.AddressOfData != 0; ++thunk) {
                image.importedFunctions += 1;
            }
        }
    }
    const IMAGE_DATA_DIRECTORY tls = directory(IMAGE_DIRECTORY_ENTRY_TLS);
    if (tls.Size != 0) {
        const auto* table =
            reinterpret_cast<const IMAGE_TLS_DIRECTORY32*>(base + tls.VirtualAddress);
        if (table->AddressOfCallBacks != 0) {
            for (const auto* callback = reinterpret_cast<const DWORD*>(
                     base + (table->AddressOfCallBacks - loadedBase));
                 *callback != 0; ++callback) {
                image.tlsCallbacks += 1;
            }
        }
    }
    image.resourceBytes = directory(IMAGE_DIRECTORY_ENTRY_RESOURCE).Size;
    FreeLibrary(module);
    return image;
}

// Each step, timed on a module that is not loaded before and is unloaded after.
class Steps {
  public:
    Steps(const CLSID& server, REFIID iid)
        : server_(server), iid_(iid), path_(ServerPath(server)), image_(Inspect(path_)) {}

    const Image& Facts() const { return image_; }

    void Measure(bool measured) {
        Mapping(measured);
        Relocated(measured);
        Load(measured);
        Create(measured);
    }

    Samples mapping, relocated, load, create;

  private:
    void Mapping(bool measured) {
        const std::int64_t start = Now();
        HMODULE module = LoadLibraryExW(path_.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
        const std::int64_t end = Now();
        Expect(module != nullptr, "a module would not map");
        FreeLibrary(module);
        if (measured) mapping.AddTicks(end - start);
    }

    // The preferred base taken, as address-space randomisation or another module takes it.
    void Relocated(bool measured) {
        void* taken = VirtualAlloc(reinterpret_cast<void*>(image_.preferredBase), image_.size,
                                   MEM_RESERVE, PAGE_NOACCESS);
        Expect(taken != nullptr, "a module's preferred base was not free");
        const std::int64_t start = Now();
        HMODULE module = LoadLibraryExW(path_.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
        const std::int64_t end = Now();
        Expect(
            module != nullptr && reinterpret_cast<std::uintptr_t>(module) != image_.preferredBase,
            "a module was not moved from its preferred base");
        FreeLibrary(module);
        VirtualFree(taken, 0, MEM_RELEASE);
        if (measured) relocated.AddTicks(end - start);
    }

    void Load(bool measured) {
        const std::int64_t start = Now();
        HMODULE module = LoadLibraryW(path_.c_str());
        const std::int64_t end = Now();
        Expect(module != nullptr, "a module would not load");
        FreeLibrary(module);
        if (measured) load.AddTicks(end - start);
    }

    void Create(bool measured) {
        HMODULE module = LoadLibraryW(path_.c_str());
        Expect(module != nullptr, "a module would not load");
        const auto getClassObject = reinterpret_cast<GetClassObject>(
            reinterpret_cast<void (*)()>(GetProcAddress(module, "DllGetClassObject")));
        Expect(getClassObject != nullptr, "a server has no DllGetClassObject");
        std::int64_t start = 0, end = 0;
        {
            ComPtr<IClassFactory> factory;
            ComPtr<IUnknown> object;
            start = Now();
            Check(getClassObject(server_, IID_IClassFactory, factory.PutVoid()));
            Check(factory->CreateInstance(nullptr, iid_, object.PutVoid()));
            end = Now();
        }
        FreeLibrary(module);
        if (measured) create.AddTicks(end - start);
    }

    const CLSID server_;
    const IID iid_;
    const std::wstring path_;
    const Image image_;
};

Samples Constant(double value) {
    Samples samples;
    samples.Add(value);
    return samples;
}

// What the stack protector's runtime (libssp) does as a module starts: a random cookie from a
// cryptographic provider, which loads the provider's library; beside the system's own random
// bytes, which need none.
void CookieSetUp(Table& table, int loads) {
    using SystemRandom = BOOLEAN(WINAPI*)(PVOID, ULONG);
    HMODULE advapi = LoadLibraryW(L"advapi32.dll");
    const auto systemRandom = reinterpret_cast<SystemRandom>(
        reinterpret_cast<void (*)()>(GetProcAddress(advapi, "SystemFunction036")));
    Expect(systemRandom != nullptr, "advapi32 has no RtlGenRandom");
    Samples provider, system;
    for (int i = 0; i < kWarmUp + loads; ++i) {
        DWORD cookie = 0;
        std::int64_t start = Now();
        HCRYPTPROV context = 0;
        if (CryptAcquireContextW(&context, nullptr, nullptr, PROV_RSA_FULL,
                                 CRYPT_VERIFYCONTEXT | CRYPT_SILENT)) {
            CryptGenRandom(context, sizeof cookie, reinterpret_cast<BYTE*>(&cookie));
            CryptReleaseContext(context, 0);
        }
        std::int64_t end = Now();
        if (i >= kWarmUp) provider.AddTicks(end - start);
        start = Now();
        systemRandom(&cookie, sizeof cookie);
        end = Now();
        if (i >= kWarmUp) system.AddTicks(end - start);
    }
    FreeLibrary(advapi);
    table.Add("  libssp's stack cookie: CryptAcquireContext, CryptGenRandom, CryptReleaseContext",
              "us", std::move(provider), "the system's random bytes alone (RtlGenRandom)",
              std::move(system));
}

}  // namespace

void AddStartUpRows(Table& table, const CLSID& addInClass, REFIID addInInterface, int loads) {
    CoFreeUnusedLibrariesEx(0, 0);
    Steps addIn(addInClass, addInInterface), empty(kEmptyServerClass, IID_IUnknown);
    for (int i = 0; i < kWarmUp + loads; ++i) {
        addIn.Measure(i >= kWarmUp);
        empty.Measure(i >= kWarmUp);
    }
    const std::string floor = "the same for the empty server";
    table.Add("  start-up: mapping the file (no imports, no entry point)", "us",
              std::move(addIn.mapping), floor, std::move(empty.mapping));
    table.Add("  start-up: the same, its preferred base taken (relocations applied)", "us",
              std::move(addIn.relocated), floor, std::move(empty.relocated));
    table.Add("  start-up: the whole load (imports, TLS callbacks, runtime, static init, DllMain)",
              "us", std::move(addIn.load), floor, std::move(empty.load));
    table.Add("  start-up: creating the object in the loaded module", "us", std::move(addIn.create),
              floor, std::move(empty.create));
    const Image& a = addIn.Facts();
    const Image& e = empty.Facts();
    table.Add("  the module's image", "bytes", Constant(a.size), floor, Constant(e.size));
    table.Add("  its relocations", "count", Constant(a.relocations), floor,
              Constant(e.relocations));
    table.Add("  its imported functions", "count", Constant(a.importedFunctions), floor,
              Constant(e.importedFunctions));
    table.Add("  its imported DLLs", "count", Constant(a.importedDlls), floor,
              Constant(e.importedDlls));
    table.Add("  its TLS callbacks", "count", Constant(a.tlsCallbacks), floor,
              Constant(e.tlsCallbacks));
    table.Add("  its resources", "bytes", Constant(a.resourceBytes), floor,
              Constant(e.resourceBytes));
    CookieSetUp(table, loads);
}

}  // namespace brevon::bench

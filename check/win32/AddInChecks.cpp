// The add-in's own registration, file, signature, creation and type library; the host's parts.
#include <windows.h>

#include <oleauto.h>

#include "check/win32/AddInFileRights.h"
#include "check/win32/CheckAccount.h"
#include "check/win32/Checks.h"
#include "check/win32/Signature.h"
#include "check/win32/StationFacts.h"
#include "check/win32/StatusText.h"
#include "component/RegistrationLayout.h"
#include "host/PSAddInManager.h"
#include "host/win32/HostIdentifiers.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/ModuleFile.h"
#include "platform/win32/com/Wow64.h"

namespace brevon::check {

namespace {

using component::kClassIdText;
using component::kProgId;

constexpr wchar_t kDllName[] = L"" BREVON_COMPONENT_NAME L".dll";
constexpr wchar_t kReinstall[] =
    L"Install Brevon.msi again (Apps and Features > Brevon > Repair, or run the package).";

std::wstring GuidText(const GUID& guid) {
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

CheckResult Registration(std::wstring& serverPath) {
    CheckResult result{"add-in-registration", Outcome::Problem, {}, kReinstall};
    const std::optional<std::wstring> server =
        RegistryDefaultText(HKEY_CLASSES_ROOT, component::ServerKey());
    if (!RegistryKeyExists(HKEY_CLASSES_ROOT, component::ClassKey()) || !server ||
        server->empty()) {
        result.detail = L"The add-in is not registered on this station (no class " +
                        std::wstring(kClassIdText) + L" with its file).";
        return result;
    }
    serverPath = *server;
    const std::optional<std::wstring> classOfName =
        RegistryDefaultText(HKEY_CLASSES_ROOT, component::ProgIdClassKey());
    if (!classOfName || _wcsicmp(classOfName->c_str(), kClassIdText) != 0) {
        result.detail = L"The add-in's name " + std::wstring(kProgId) +
                        L" is not registered, or names another class: the host cannot find "
                        L"the add-in by its name.";
        return result;
    }
    const std::optional<RegistryValue> model = ReadRegistryValue(
        HKEY_CLASSES_ROOT, component::ServerKey(), component::kThreadingModelName);
    if (!model || model->text != component::kThreadingModel) {
        result.detail = L"The add-in is registered without its threading model \"Apartment\".";
        return result;
    }
    result.outcome = Outcome::Ok;
    result.detail = L"The add-in is registered: " + std::wstring(kProgId) + L" " + kClassIdText +
                    L", file " + serverPath + L".";
    return result;
}

// The version of this check's own release, as a file's version block gives it.
const std::wstring kReleaseVersion =
    std::to_wstring(BREVON_VERSION_MAJOR) + L"." + std::to_wstring(BREVON_VERSION_MINOR) + L"." +
    std::to_wstring(BREVON_VERSION_BUILD) + L"." + std::to_wstring(BREVON_VERSION_REVISION);

// Where a package of this add-in recorded the file it installed: the per-user package's record
// first, then the per-machine one's.
std::vector<std::wstring> PackageRecords() {
    std::vector<std::wstring> records;
    for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        const std::optional<RegistryValue> record =
            ReadRegistryValue(root, component::PackageRecordKey(), component::kPackageAddInValue);
        if (record && record->type == REG_SZ && !record->text.empty())
            records.push_back(record->text);
    }
    return records;
}

// The registered file against this check's release, by version and signer, wherever it lies,
// and against where the package installed the add-in: a file of the release elsewhere is one
// the package does not manage. Without a package's record (an add-in copied by hand), the
// add-in beside the check stands for the installed one.
CheckResult ServerFile(const std::wstring& serverPath) {
    CheckResult result{"add-in-file", Outcome::Problem, {}, kReinstall};
    if (!FileExists(serverPath)) {
        result.detail = L"The registered add-in file " + serverPath + L" is missing.";
        return result;
    }
    const std::wstring version = FileVersion(serverPath).value_or(L"unknown");
    const std::wstring program = win32::ModuleFileName(nullptr);
    const std::vector<std::wstring> records = PackageRecords();
    std::wstring installed;
    bool installedHere = false;
    for (const std::wstring& record : records) {
        if (installed.empty()) installed = record;
        if (SameFile(serverPath, record)) {
            installed = record;
            installedHere = true;
        }
    }
    if (records.empty()) {
        const std::wstring folder = win32::FolderOfFile(program);
        installed = folder + (folder.empty() || folder.back() == L'\\' ? L"" : L"\\") + kDllName;
        installedHere = SameFile(serverPath, installed);
    }
    const std::wstring otherCopy =
        L"Another copy of the add-in is registered. Uninstall the other copy, then " +
        std::wstring(kReinstall);
    if (version != kReleaseVersion) {
        result.detail = L"The registered add-in file " + serverPath + L" is version " + version +
                        L", not of this check's release (version " + kReleaseVersion + L").";
        if (!installedHere) result.advice = otherCopy;
        return result;
    }
    // Compared only when the check itself is signed, as a release is.
    const std::wstring releaseSigner = InspectSignature(program).signer;
    const std::wstring signer = InspectSignature(serverPath).signer;
    if (!releaseSigner.empty() && signer != releaseSigner) {
        result.detail = L"The registered add-in file " + serverPath + L", version " + version +
                        L", is signed by " +
                        (signer.empty() ? std::wstring(L"no one") : L"\"" + signer + L"\"") +
                        L", not by the signer of this check's release, \"" + releaseSigner + L"\".";
        if (!installedHere) result.advice = otherCopy;
        return result;
    }
    if (installedHere) {
        result.outcome = Outcome::Ok;
        result.detail = L"The add-in file " + serverPath + L" is there, version " + version +
                        L", the one installed with this check" +
                        (records.empty() ? L"." : L", where the package recorded it.");
        return result;
    }
    result.outcome = Outcome::Note;
    result.detail = L"The registered add-in file is " + serverPath + L", version " + version +
                    L", of this check's release but not the one installed with it (" + installed +
                    L"): the package does not manage that file.";
    result.advice =
        L"If that copy is not meant to be used, uninstall it, then " + std::wstring(kReinstall);
    return result;
}

CheckResult SignatureOf(const std::wstring& serverPath) {
    using Verdict = SignatureFinding::Verdict;
    CheckResult result{"add-in-signature", Outcome::Problem, {}, {}};
    const SignatureFinding finding = InspectSignature(serverPath);
    const std::wstring signer =
        finding.signer.empty() ? L"an unknown signer" : L"\"" + finding.signer + L"\"";
    switch (finding.verdict) {
        case Verdict::Trusted:
            result.outcome = Outcome::Ok;
            result.detail = L"The add-in file is signed by " + signer +
                            L" and this station accepts the signature.";
            if (finding.untrustedRoot)
                result.detail +=
                    L" Its certificate does not lead to a root this station trusts (a test "
                    L"certificate): Windows reports such a file as from an untrusted signer "
                    L"unless the site has added the certificate to its trusted roots and "
                    L"publishers.";
            break;
        case Verdict::Missing:
            result.detail = L"The add-in file " + serverPath + L" is not signed.";
            result.advice =
                L"Stations that allow only signed programs (AppLocker, WDAC) refuse it. "
                L"Install the signed Brevon.msi.";
            break;
        case Verdict::Tampered:
            result.detail = L"The add-in file " + serverPath +
                            L" was changed after it was signed: its signature does not match.";
            result.advice = std::wstring(kReinstall) +
                            L" If it happens again, have the station checked for damaged or "
                            L"altered files.";
            break;
        case Verdict::UntrustedSigner:
            result.detail = L"The add-in file is signed by " + signer +
                            L", but this station does not trust that signer (" +
                            StatusText(finding.status) + L").";
            result.advice =
                L"Add the signer's certificate to the station's trusted publishers and "
                L"trusted roots (for example by Group Policy), or install a package signed "
                L"with a certificate the station trusts.";
            break;
        case Verdict::Expired:
            result.detail = L"The add-in file's signing certificate has expired (" +
                            StatusText(finding.status) + L").";
            result.advice = L"Install a newer Brevon.msi, signed with a valid certificate.";
            break;
        case Verdict::Other:
            result.detail = L"The add-in file's signature could not be checked (" +
                            StatusText(finding.status) + L").";
            result.advice = kReinstall;
            break;
    }
    return result;
}

CheckResult Creation() {
    CheckResult result{"add-in-creation", Outcome::Problem, {}, kReinstall};
    win32::ComPtr<IUnknown> object;
    HRESULT status = CoCreateInstance(component::kClassId, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IUnknown, object.PutVoid());
    if (FAILED(status)) {
        result.detail = L"The add-in could not be loaded (" + StatusText(status) + L").";
        return result;
    }
    win32::ComPtr<IPowerSolutionAddIn> addIn;
    status = object.QueryInterface(IID_IPowerSolutionAddIn, addIn);
    if (FAILED(status)) {
        result.detail = L"The add-in loads but does not offer the host's add-in interface (" +
                        StatusText(status) + L").";
        return result;
    }
    result.outcome = Outcome::Ok;
    result.detail = L"The add-in loads and offers the host's add-in interface.";
    return result;
}

CheckResult TypeLibrary() {
    CheckResult result{"add-in-type-library", Outcome::Problem, {}, kReinstall};
    const std::optional<std::wstring> file =
        RegistryDefaultText(HKEY_CLASSES_ROOT, component::LibraryFileKey());
    if (!file) {
        result.detail = L"The add-in's type library is not registered.";
        return result;
    }
    win32::ComPtr<ITypeLib> library;
    const HRESULT status = LoadRegTypeLib(component::kLibraryId, component::kLibraryMajor,
                                          component::kLibraryMinor, LANG_NEUTRAL, library.Put());
    if (FAILED(status)) {
        result.detail = L"The add-in's type library is registered (" + *file +
                        L") but does not load (" + StatusText(status) + L").";
        return result;
    }
    result.outcome = Outcome::Ok;
    result.detail = L"The add-in's type library is registered (" + *file + L") and loads.";
    return result;
}

}  // namespace

void CheckAddIn(std::vector<CheckResult>& out) {
    std::wstring serverPath;
    out.push_back(Registration(serverPath));
    if (serverPath.empty()) return;
    out.push_back(ServerFile(serverPath));
    if (!FileExists(serverPath)) return;
    out.push_back(SignatureOf(serverPath));
    const AddInFileRightsFinding rights = AddInFileRights(serverPath);
    if (rights.line) out.push_back(*rights.line);
    if (rights.doNotLoad) {
        // Loading it would run whatever an ordinary user put there with this check's rights.
        out.push_back({"add-in-creation", Outcome::Note,
                       L"The add-in was not loaded by this check: others than administrators "
                       L"can change its file, and this check runs " +
                           std::wstring(TheCheckAccount().systemAccount ? L"as the system account"
                                                                        : L"elevated") +
                           L", whose rights their code would get.",
                       L"Install the add-in with the package, then run the check again."});
    } else {
        out.push_back(Creation());
    }
    out.push_back(TypeLibrary());
}

namespace {

constexpr wchar_t kHost64Only[] = L"this add-in is 32-bit: a 64-bit host cannot load it.";
constexpr wchar_t kInstall32BitHost[] =
    L"Install the 32-bit PowerINSPECT on this station, which loads this add-in; a 64-bit "
    L"PowerINSPECT loads 64-bit add-ins only.";

// Whether a registered type library (TypeLib\{library}) names a file for 32-bit programs
// (<version>\<language>\win32) and one for 64-bit programs (...\win64).
struct LibraryFiles {
    bool for32 = false;
    bool for64 = false;
};
LibraryFiles FilesOfLibrary(const std::wstring& libraryKey, REGSAM view) {
    LibraryFiles files;
    for (const std::wstring& version : RegistrySubkeys(HKEY_CLASSES_ROOT, libraryKey, view)) {
        const std::wstring versionKey = libraryKey + L"\\" + version;
        for (const std::wstring& language : RegistrySubkeys(HKEY_CLASSES_ROOT, versionKey, view)) {
            const std::wstring languageKey = versionKey + L"\\" + language;
            files.for32 =
                files.for32 || RegistryKeyExists(HKEY_CLASSES_ROOT, languageKey + L"\\win32", view);
            files.for64 =
                files.for64 || RegistryKeyExists(HKEY_CLASSES_ROOT, languageKey + L"\\win64", view);
        }
    }
    return files;
}

}  // namespace

void CheckHostParts(std::vector<CheckResult>& out) {
    constexpr wchar_t kInstallHost[] =
        L"Install PowerINSPECT. Nothing needs doing for Brevon itself; then add Brevon to "
        L"the host's list of add-ins.";
    // On 64-bit Windows the host's parts may be registered in the registry's 64-bit view alone,
    // by a 64-bit host.
    const bool wow64 = win32::RunsInThe32BitLayer();

    const std::wstring managerKey = L"TypeLib\\" + GuidText(LIBID_PSADDINMANAGER2Lib);
    LibraryFiles files = FilesOfLibrary(managerKey, 0);
    if (wow64) {
        const LibraryFiles files64 = FilesOfLibrary(managerKey, KEY_WOW64_64KEY);
        files.for32 = files.for32 || files64.for32;
        files.for64 = files.for64 || files64.for64;
    }
    const bool manager =
        RegistryKeyExists(HKEY_CLASSES_ROOT, managerKey) ||
        (wow64 && RegistryKeyExists(HKEY_CLASSES_ROOT, managerKey, KEY_WOW64_64KEY));
    if (wow64 && files.for64 && !files.for32) {
        out.push_back({"host-add-in-manager", Outcome::Problem,
                       L"The host's add-in manager library (PSAddInManager) is registered for "
                       L"64-bit programs only: " +
                           std::wstring(kHost64Only),
                       kInstall32BitHost});
    } else {
        out.push_back({"host-add-in-manager", manager ? Outcome::Ok : Outcome::Note,
                       manager
                           ? L"The host's add-in manager library (PSAddInManager) is registered."
                           : L"The host's add-in manager library (PSAddInManager) is not "
                             L"registered: PowerINSPECT seems not to be installed yet.",
                       manager ? L"" : kInstallHost});
    }

    const std::wstring watcherServer =
        L"CLSID\\" + GuidText(win32::kFileWatcherClsid) + L"\\InprocServer32";
    const std::optional<std::wstring> watcher =
        RegistryDefaultText(HKEY_CLASSES_ROOT, watcherServer);
    const bool watcherThere = watcher && FileExists(*watcher);
    const std::optional<std::wstring> watcher64 =
        wow64 && !watcherThere
            ? RegistryDefaultText(HKEY_CLASSES_ROOT, watcherServer, KEY_WOW64_64KEY)
            : std::nullopt;
    if (watcher64 && !watcher64->empty()) {
        out.push_back({"host-file-watcher", Outcome::Problem,
                       L"The host toolbox's file watcher is registered for 64-bit programs only (" +
                           *watcher64 + L"): " + kHost64Only,
                       kInstall32BitHost});
        return;
    }
    out.push_back({"host-file-watcher", watcherThere ? Outcome::Ok : Outcome::Note,
                   watcherThere
                       ? L"The host toolbox's file watcher is registered (" + *watcher + L")."
                       : std::wstring(L"The host toolbox's file watcher (PWIToolBox) is not "
                                      L"registered: PowerINSPECT seems not to be installed yet."),
                   watcherThere ? L"" : kInstallHost});
}

}  // namespace brevon::check

// The arm software's entry and folders, the parts directory, the file services and one part,
// each read the way the add-in reads it.
#include <windows.h>

#include <objbase.h>
#include <sddl.h>

#include "addin/PartChangeFile.h"
#include "addin/PartDocumentContainment.h"
#include "check/win32/Checks.h"
#include "check/win32/DeeperChecks.h"
#include "check/win32/StationFacts.h"
#include "check/win32/StatusText.h"
#include "lookup/ArmSoftwareEntry.h"
#include "lookup/mRegistryStuff.h"
#include "platform/win32/ScriptingFileSystem.h"
#include "platform/win32/VbSettingsStore.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/com/Unique.h"
#include "settings/PartDirectorySetting.h"

namespace brevon::check {

namespace {

// Longer than a sleeping server takes to wake; the host would wait as long at each part change.
constexpr std::chrono::milliseconds kLongestAnswerWait{5000};

const std::wstring kArmKeyShown = std::wstring(L"HKEY_LOCAL_MACHINE\\") + kArmSoftwareKey;

CheckResult ArmSoftwareEntry(std::wstring& folder) {
    constexpr wchar_t kRepair[] =
        L"Install or repair Orvanis 2.2 on this station: the add-in finds the arm's Armdata "
        L"folder through this entry.";
    CheckResult result{"arm-software-entry", Outcome::Problem, {}, kRepair};
    // The folder exactly as the add-in reads it; the value's own type and size only to show.
    win32::Win32Registry registry;
    const mRegistryStuff::ArmSoftwareEntryRead entry =
        mRegistryStuff::ReadArmSoftwareEntry(registry);
    if (!entry.keyFound) {
        result.detail =
            L"The arm software's registry entry is missing: " + kArmKeyShown + L" does not exist.";
        return result;
    }
    const std::optional<RegistryValue> value =
        ReadRegistryValue(HKEY_LOCAL_MACHINE, kArmSoftwareKey, kArmSoftwareDirectoryValue);
    if (!value) {
        result.detail = L"The arm software's registry entry " + kArmKeyShown + L" has no value \"" +
                        kArmSoftwareDirectoryValue + L"\".";
        return result;
    }
    const std::wstring shown = kArmKeyShown + L" \"" + kArmSoftwareDirectoryValue + L"\" (" +
                               RegistryTypeName(value->type) + L", " +
                               std::to_wstring(value->size) + L" bytes)";
    if (!entry.folder) {
        result.detail = L"The arm software's entry " + shown +
                        L" is not plain text (REG_SZ), so the add-in cannot read it.";
        result.advice =
            L"Set \"Directory\" as a text value (REG_SZ) naming the arm "
            L"software's folder, or repair Orvanis 2.2.";
        return result;
    }
    folder = *entry.folder;
    result.outcome = Outcome::Ok;
    result.detail = L"The arm software's entry " + shown + L" = \"" + folder + L"\".";
    return result;
}

CheckResult ArmFolders(const std::wstring& folder) {
    CheckResult result{"arm-software-folder", Outcome::Problem, {}, {}};
    const std::wstring armdata = folder + kArmDataFolder;
    if (!FolderExists(folder)) {
        result.detail = L"The arm software's folder " + folder + L" does not exist.";
        result.advice = L"Check that \"Directory\" in " + kArmKeyShown +
                        L" names the folder Orvanis is installed in, or repair Orvanis 2.2.";
    } else if (!FolderExists(armdata)) {
        result.detail =
            L"The arm software's folder " + folder + L" has no Armdata folder (" + armdata + L").";
        result.advice = L"Start Orvanis once so that it makes its Armdata folder, or repair it.";
    } else {
        result.outcome = Outcome::Ok;
        result.detail = L"The arm software's folder " + folder + L" and its Armdata folder exist.";
    }
    return result;
}

// Held open for writing by someone else: asking to read while refusing others' writing fails.
bool HeldOpenForWriting(const std::wstring& path) {
    const win32::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return !file && GetLastError() == ERROR_SHARING_VIOLATION;
}

CheckResult PartChangeFile(const std::wstring& path) {
    CheckResult result{"part-change-file", Outcome::Ok, {}, {}};
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        result.detail =
            L"The add-in watches " + path + L"; no part-change file is waiting there now.";
        return result;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        result.outcome = Outcome::Problem;
        result.detail = L"There is a folder where the part-change file belongs: " + path + L".";
        result.advice = L"Remove or rename that folder: the arm software must write a file there.";
        return result;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        result.outcome = Outcome::Problem;
        result.detail = L"The part-change file " + path +
                        L" is read-only: the add-in cannot delete it after reading it.";
        result.advice = L"Clear the file's read-only attribute (Properties), or delete the file.";
        return result;
    }
    if (HeldOpenForWriting(path)) {
        result.outcome = Outcome::Problem;
        result.detail = L"The part-change file " + path +
                        L" is held open by another program, which may still be writing it.";
        result.advice =
            L"If this stays, close the program that holds the file (usually the arm software): "
            L"the add-in reads the file only once it is complete.";
        return result;
    }
    result.outcome = Outcome::Note;
    result.detail =
        L"A part-change file is waiting at " + path + L": the add-in has not taken it yet.";
    result.advice =
        L"If it stays there while the host runs, the add-in is not loaded in the "
        L"host: add Brevon to the host's list of add-ins.";
    return result;
}

// Part folders under `directory` that hold their own document: <dir>\<name>\<name>.pwi.
int PartFoldersWithDocument(const std::wstring& directory) {
    WIN32_FIND_DATAW found{};
    win32::UniqueFindHandle search(FindFirstFileW((directory + L"\\*").c_str(), &found));
    int count = 0;
    if (!search) return 0;
    do {
        const std::wstring name = found.cFileName;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == L"." || name == L"..")
            continue;
        if (FileExists(PartDocumentPath(directory, name))) ++count;
    } while (FindNextFileW(search.Get(), &found));
    return count;
}

// Where the directory in force comes from, as the settings store's type rule decides.
std::wstring Whence(const std::optional<win32::StoredSetting>& stored,
                    const std::wstring& directory) {
    if (!stored) return L"no setting stored: the default";
    if (!win32::VbSettingsStore::IsSettingType(stored->type))
        return L"its setting is " + StoredAsWords(stored->type) +
               L": the add-in uses the default " + kDefaultPartDirectory;
    return directory.empty() ? L"its setting, which is empty" : L"its setting";
}

CheckResult PartsDirectory(HKEY userRoot, const std::wstring& user) {
    CheckResult result{"parts-directory", Outcome::Problem, {}, {}};
    win32::VbSettingsStore settings(userRoot);
    const std::wstring directory = LoadPartDirectory(settings);
    const std::optional<win32::StoredSetting> stored =
        settings.Find(kAppTitle, kSettingSection, kSettingKey);
    const std::wstring head = L"Parts directory of " + user + L": " +
                              (directory.empty() ? L"\"\"" : directory) + L" (" +
                              Whence(stored, directory) + L")";
    if (!FolderExists(directory)) {
        result.detail = head + L" does not exist.";
        result.advice =
            L"Start the host as that user: the add-in asks for the folder. Or set it for the "
            L"user in HKEY_CURRENT_USER\\" +
            win32::VbSettingsStore::SectionPath(kAppTitle, kSettingSection) + L", value " +
            kSettingKey + L".";
        return result;
    }
    result.outcome = Outcome::Ok;
    const int parts = PartFoldersWithDocument(directory);
    result.detail =
        head + L" exists and holds " + std::to_wstring(parts) +
        (parts == 1 ? L" part folder with its document." : L" part folders with their document.");
    return result;
}

// A directory that does not answer would hold up every look into it: it is asked first, on a
// thread of its own, and looked into only once it has answered.
void AddPartsDirectory(std::vector<CheckResult>& out, HKEY userRoot, const std::wstring& user) {
    win32::VbSettingsStore settings(userRoot);
    CheckResult answer = PartsDirectoryAnswer(LoadPartDirectory(settings), kLongestAnswerWait);
    if (answer.outcome != Outcome::Problem) out.push_back(PartsDirectory(userRoot, user));
    out.push_back(std::move(answer));
}

// "DOMAIN\name" of a profile's security identifier; the identifier itself if it has no name.
std::wstring AccountOf(const std::wstring& sidText) {
    win32::UniqueLocal<PSID> sid;
    if (!ConvertStringSidToSidW(sidText.c_str(), sid.Put())) return sidText;
    wchar_t name[256] = {};
    wchar_t domain[256] = {};
    DWORD nameSize = 256;
    DWORD domainSize = 256;
    SID_NAME_USE use{};
    std::wstring account = sidText;
    if (LookupAccountSidW(nullptr, sid.Get(), name, &nameSize, domain, &domainSize, &use))
        account = *domain ? std::wstring(domain) + L"\\" + name : std::wstring(name);
    return account;
}

}  // namespace

void CheckArmSoftware(std::vector<CheckResult>& out) {
    std::wstring folder;
    out.push_back(ArmSoftwareEntry(folder));
    if (folder.empty()) return;
    out.push_back(ArmFolders(folder));
    // The path exactly as the add-in builds it.
    const std::wstring path = mRegistryStuff::PartChangeFilePath(folder);
    out.push_back(PartChangeFile(path));
    if (FolderExists(folder + kArmDataFolder))
        out.push_back(ArmdataRights(folder + kArmDataFolder, path));
    if (FileExists(path)) out.push_back(WaitingPartChangeFile(path));
}

void CheckPartsDirectories(std::vector<CheckResult>& out, bool everyUser) {
    if (!everyUser) {
        AddPartsDirectory(out, HKEY_CURRENT_USER, L"user " + UserName());
        return;
    }
    // Every loaded profile; a service account's own setting means nothing to the add-in.
    for (DWORD index = 0;; ++index) {
        wchar_t name[256] = {};
        DWORD size = 256;
        if (RegEnumKeyExW(HKEY_USERS, index, name, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        const std::wstring sid = name;
        if (sid.rfind(L"S-1-5-21-", 0) != 0 || sid.find(L"_Classes") != std::wstring::npos)
            continue;
        win32::UniqueKey profile;
        if (RegOpenKeyExW(HKEY_USERS, sid.c_str(), 0, KEY_READ, profile.Put()) != ERROR_SUCCESS)
            continue;
        AddPartsDirectory(out, profile.Get(), L"user " + AccountOf(sid));
    }
}

void CheckFileServices(std::vector<CheckResult>& out) {
    const win32::FileServicesChoice choice = win32::ChooseFileServices();
    out.push_back(
        {"file-services",
         Outcome::Ok,
         choice.Scripting()
             ? std::wstring(L"The scripting runtime's file-system object is available; the "
                            L"add-in uses it.")
             : L"The scripting runtime's file-system object cannot be created here (" +
                   StatusText(choice.scriptingStatus) +
                   L"): the add-in uses its own file services instead.",
         {}});
}

void CheckPart(std::vector<CheckResult>& out, const std::wstring& partName) {
    win32::VbSettingsStore settings;
    const std::wstring directory = LoadPartDirectory(settings);
    const std::wstring document = PartDocumentPath(directory, partName);
    CheckResult result{"part", Outcome::Problem, {}, {}};
    const std::wstring head = L"Part \"" + partName + L"\": ";
    // The add-in's own decision, with the platform's own reading of the paths.
    if (!IsPartDocumentContained(directory, partName, PlatformFullPaths())) {
        result.detail = head + L"the document path " + PathAsShown(document) +
                        L" leads outside the parts directory " + directory +
                        L", or names no file; the add-in refuses the name and opens nothing.";
        result.advice =
            L"Have the arm software name the part without \"..\", drive letters, "
            L"device names or trailing dots.";
    } else if (!win32::ChooseFileServices().fileSystem->FileExists(document)) {
        result.detail = head + L"there is no document at " + document +
                        L"; the add-in would say \"Cannot Find The Folder " + document + L"\".";
        result.advice =
            L"Put the part's inspection document there (a folder named after the "
            L"part holding <part>.pwi), or check the part name the arm software sends.";
    } else {
        result.outcome = Outcome::Ok;
        result.detail = head + L"its document " + document + L" exists; the add-in would open it.";
    }
    out.push_back(result);
}

}  // namespace brevon::check

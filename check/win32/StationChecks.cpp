// The arm software's entry and folders, the parts directory, the file services and one part,
// each read the way the add-in reads it.
#include <windows.h>

#include <objbase.h>
#include <sddl.h>

#include <atomic>
#include <memory>

#include "addin/PartChangeFile.h"
#include "addin/PartDocumentContainment.h"
#include "check/PartChangeFileTracker.h"
#include "check/win32/BoundedQuestion.h"
#include "check/win32/CheckAccount.h"
#include "check/win32/Checks.h"
#include "check/win32/DeeperChecks.h"
#include "check/win32/ForeignParts.h"
#include "check/win32/StationFacts.h"
#include "check/win32/StatusText.h"
#include "lookup/ArmSoftwareEntry.h"
#include "lookup/mRegistryStuff.h"
#include "platform/win32/ScriptingFileSystem.h"
#include "platform/win32/VbSettingsStore.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/com/Unique.h"
#include "platform/win32/com/Wow64.h"
#include "settings/PartDirectorySetting.h"

namespace brevon::check {

namespace {

// Longer than a sleeping server takes to wake; the host would wait as long at each part change.
constexpr std::chrono::milliseconds kLongestAnswerWait{5000};

const std::wstring kArmKeyShown = std::wstring(L"HKEY_LOCAL_MACHINE\\") + kArmSoftwareKey;

// On 64-bit Windows, which of the registry's two views holds the key: the 32-bit one, where the
// add-in looks first, or the 64-bit one, where a 64-bit program of the arm software writes it.
std::wstring ViewOfTheEntry(RegistryView view) {
    if (!win32::RunsInThe32BitLayer()) return {};
    return view == RegistryView::Bits32
               ? L" Found in the registry's 32-bit view."
               : L" Found in the registry's 64-bit view: the 32-bit view, where the add-in looks "
                 L"first, has no such key.";
}

// On 64-bit Windows, when the key the add-in takes is in the 32-bit view and the 64-bit view
// holds something else for "Directory": what that is, and that the add-in does not use it.
std::wstring OtherViewOfTheEntry(RegistryView view, const std::optional<RegistryValue>& used) {
    if (!win32::RunsInThe32BitLayer() || view != RegistryView::Bits32) return {};
    if (!RegistryKeyExists(HKEY_LOCAL_MACHINE, kArmSoftwareKey, KEY_WOW64_64KEY)) return {};
    const std::optional<RegistryValue> other = ReadRegistryValue(
        HKEY_LOCAL_MACHINE, kArmSoftwareKey, kArmSoftwareDirectoryValue, KEY_WOW64_64KEY);
    const std::wstring unused =
        L": the add-in does not use it, since it takes the key of the 32-bit view.";
    if (!other) return {};
    if (used && used->type == other->type && used->text == other->text && used->size == other->size)
        return {};
    const std::wstring holds = other->type == REG_SZ || other->type == REG_EXPAND_SZ
                                   ? L"\"" + std::wstring(kArmSoftwareDirectoryValue) + L"\" = \"" +
                                         other->text + L"\" (" + RegistryTypeName(other->type) +
                                         L")"
                                   : L"\"" + std::wstring(kArmSoftwareDirectoryValue) + L"\" (" +
                                         RegistryTypeName(other->type) + L")";
    return std::wstring(used ? L" The registry's 64-bit view holds another value, "
                             : L" The registry's 64-bit view holds it, ") +
           holds + unused;
}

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
            L"The arm software's registry entry is missing: " + kArmKeyShown + L" does not exist" +
            (win32::RunsInThe32BitLayer() ? L" in either registry view (32-bit or 64-bit)." : L".");
        return result;
    }
    const std::wstring where = ViewOfTheEntry(entry.view);
    const std::optional<RegistryValue> value =
        ReadRegistryValue(HKEY_LOCAL_MACHINE, kArmSoftwareKey, kArmSoftwareDirectoryValue,
                          entry.view == RegistryView::Bits64 ? KEY_WOW64_64KEY : 0);
    const std::wstring other = OtherViewOfTheEntry(entry.view, value);
    if (!value) {
        result.detail = L"The arm software's registry entry " + kArmKeyShown + L" has no value \"" +
                        kArmSoftwareDirectoryValue + L"\"." + where + other;
        if (!other.empty())
            result.advice =
                L"Repair Orvanis 2.2 so that it writes \"Directory\" where the add-in reads it, "
                L"or delete the empty key of the 32-bit view (HKEY_LOCAL_MACHINE\\Software\\"
                L"WOW6432Node\\Tarvik\\Orvanis\\2.2\\General) so that the add-in takes the "
                L"64-bit view's.";
        return result;
    }
    const std::wstring shown = kArmKeyShown + L" \"" + kArmSoftwareDirectoryValue + L"\" (" +
                               RegistryTypeName(value->type) + L", " +
                               std::to_wstring(value->size) + L" bytes)";
    if (!entry.folder) {
        result.detail = L"The arm software's entry " + shown +
                        L" is not plain text (REG_SZ), so the add-in cannot read it." + where +
                        other;
        result.advice =
            L"Set \"Directory\" as a text value (REG_SZ) naming the arm "
            L"software's folder, or repair Orvanis 2.2.";
        return result;
    }
    folder = *entry.folder;
    result.outcome = Outcome::Ok;
    result.detail =
        L"The arm software's entry " + shown + L" = \"" + folder + L"\"." + where + other;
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
                                             OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL | StationFileFlags(), nullptr));
    return !file && GetLastError() == ERROR_SHARING_VIOLATION;
}

// What the add-in does with the part-change file, given what the lines above found: whether
// the host can load the add-in at all, and whether the file's folder is there.
struct Watching {
    bool addInLoads = true;
    bool folderThere = true;
};

CheckResult PartChangeFile(const std::wstring& path, const Watching& watching) {
    CheckResult result{"part-change-file", Outcome::Ok, {}, {}};
    if (!watching.addInLoads) {
        result.outcome = Outcome::Note;
        result.detail = L"The add-in would watch " + path +
                        L", but it cannot be loaded (see above): nothing takes a part-change "
                        L"file there now.";
        return result;
    }
    if (!watching.folderThere) {
        result.outcome = Outcome::Note;
        result.detail = L"The add-in would watch " + path +
                        L", but that folder is not there (see above): no part change reaches "
                        L"the add-in.";
        return result;
    }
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

// Whose parts directory: the user as the report names it, and as programs find it.
struct ProfileUser {
    std::wstring account;  // "DOMAIN\\name", or the identifier when it has no name
    std::wstring sid;
};

std::wstring HeadOf(HKEY userRoot, const ProfileUser& user) {
    win32::VbSettingsStore settings(userRoot);
    const std::wstring directory = LoadPartDirectory(settings);
    const std::optional<win32::StoredSetting> stored =
        settings.Find(kAppTitle, kSettingSection, kSettingKey);
    return L"Parts directory of user " + user.account + L": " +
           (directory.empty() ? L"\"\"" : directory) + L" (" + Whence(stored, directory) + L")";
}

// A profile whose user has not used the add-in: no setting of the add-in's at all, not even
// its key, which the add-in's first run makes.
bool NeverUsedTheAddIn(HKEY userRoot) {
    std::wstring appKey = win32::VbSettingsStore::SectionPath(kAppTitle, L"");
    while (!appKey.empty() && appKey.back() == L'\\') appKey.pop_back();
    return !RegistryKeyExists(userRoot, appKey);
}

CheckResult PartsDirectory(HKEY userRoot, const ProfileUser& user, bool ofEveryUser) {
    CheckResult result{"parts-directory", Outcome::Problem, {}, {}};
    win32::VbSettingsStore settings(userRoot);
    const std::wstring directory = LoadPartDirectory(settings);
    const std::wstring head = HeadOf(userRoot, user);
    if (!FolderExists(directory)) {
        if (ofEveryUser && NeverUsedTheAddIn(userRoot)) {
            result.outcome = Outcome::Note;
            result.detail = head + L" does not exist: that user has not used the add-in yet.";
            result.advice =
                L"Nothing, until that user starts the host: the add-in then asks "
                L"for the folder.";
            return result;
        }
        result.detail = head + L" does not exist.";
        result.advice =
            L"Start the host as that user: the add-in asks for the folder. Or set it for the "
            L"user in HKEY_CURRENT_USER\\" +
            win32::VbSettingsStore::SectionPath(kAppTitle, kSettingSection) + L", value " +
            kSettingKey + L".";
        return result;
    }
    // The directory answered, but one of its part folders may still be on a link to a drive
    // that does not: the count is asked on a thread of its own too.
    const auto parts = std::make_shared<std::atomic<int>>(0);
    const BoundedAnswer counted =
        AskWithin([parts, directory] { parts->store(PartFoldersWithDocument(directory)); },
                  kLongestAnswerWait);
    if (!counted.answered) {
        result.detail = head + L" exists, but its part folders did not all answer within " +
                        DurationText(kLongestAnswerWait.count()) +
                        L": at a part change of such a part the host waits for it.";
        result.advice =
            L"Look for a part folder that is a link to another drive or server, and check "
            L"that drive or server.";
        return result;
    }
    result.outcome = Outcome::Ok;
    const int count = parts->load();
    result.detail =
        head + L" exists and holds " + std::to_wstring(count) +
        (count == 1 ? L" part folder with its document." : L" part folders with their document.");
    return result;
}

CheckResult OfUser(CheckResult result, const ProfileUser& user) {
    result.userName = user.account;
    result.userSid = user.sid;
    return result;
}

// A directory that does not answer would hold up every look into it: it is asked first, on a
// thread of its own, and looked into only once it has answered; one on a server that was not
// reached is not looked into either.
void AddPartsDirectory(std::vector<CheckResult>& out, HKEY userRoot, const ProfileUser& user,
                       bool ofEveryUser) {
    win32::VbSettingsStore settings(userRoot);
    const std::wstring directory = LoadPartDirectory(settings);
    // Another user's path is asked about only where asking reaches no server and no device.
    if (!user.sid.empty() && user.sid != TheCheckAccount().sid) {
        if (std::optional<CheckResult> note =
                NotAskedAbout(directory, HeadOf(userRoot, user), user.account)) {
            out.push_back(OfUser(std::move(*note), user));
            return;
        }
    }
    const DirectoryAnswer answer = AskDirectory(directory, kLongestAnswerWait);
    if (answer.ServerNotReached()) {
        out.push_back(OfUser(ServerNotReached(HeadOf(userRoot, user), answer), user));
        return;
    }
    CheckResult timing = PartsDirectoryAnswer(answer);
    if (timing.outcome != Outcome::Problem)
        out.push_back(OfUser(PartsDirectory(userRoot, user, ofEveryUser), user));
    out.push_back(OfUser(std::move(timing), user));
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

// The user running the check, with the identifier of its token.
ProfileUser CurrentUser() {
    ProfileUser user{UserName(), {}};
    win32::UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put())) return user;
    DWORD size = 0;
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    std::vector<BYTE> bytes(size);
    if (size == 0 || !GetTokenInformation(token.Get(), TokenUser, bytes.data(), size, &size))
        return user;
    win32::UniqueLocal<wchar_t*> text;
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(bytes.data())->User.Sid, text.Put()))
        user.sid = text.Get();
    return user;
}

}  // namespace

void CheckArmSoftware(std::vector<CheckResult>& out) {
    // Without its creation the add-in was not found, or found and not loaded.
    const CheckResult* creation = Find(out, "add-in-creation");
    const bool addInLoads = creation && creation->outcome != Outcome::Problem;
    std::wstring folder;
    out.push_back(ArmSoftwareEntry(folder));
    if (folder.empty()) return;
    out.push_back(ArmFolders(folder));
    const bool armdataThere = FolderExists(folder + kArmDataFolder);
    // The path exactly as the add-in builds it.
    const std::wstring path = mRegistryStuff::PartChangeFilePath(folder);
    out.push_back(PartChangeFile(path, {addInLoads, armdataThere}));
    if (!armdataThere) return;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES &&
                          !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                          (attributes & FILE_ATTRIBUTE_READONLY);
    out.push_back(ArmdataRights(folder + kArmDataFolder, path, readOnly));
    // The line judges the check's own token: say whose that is when it is no host user's.
    if (TheCheckAccount().systemAccount)
        out.back().detail +=
            L" These are the rights of the system account, which runs this check, not of the "
            L"users who run the host: run BrevonCheck as such a user to judge theirs.";
    if (FileExists(path)) out.push_back(WaitingPartChangeFile(path));
}

void CheckPartsDirectories(std::vector<CheckResult>& out, bool everyUser) {
    if (!everyUser) {
        AddPartsDirectory(out, HKEY_CURRENT_USER, CurrentUser(), false);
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
        AddPartsDirectory(out, profile.Get(), {AccountOf(sid), sid}, true);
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
    const auto notAnswered = [&](const std::wstring& why) {
        result.detail = head + L"whether its document " + document + L" exists is not known: " +
                        why +
                        L". At this part change the host would wait for it, and the part "
                        L"may not open.";
        result.advice =
            L"First make the parts directory answer (see the line about it above), then run "
            L"this check again.";
        out.push_back(result);
    };
    // The add-in's own decision, with the platform's own reading of the paths.
    if (!IsPartDocumentContained(directory, partName, PlatformFullPaths())) {
        result.detail = head + L"the document path " + PathAsShown(document) +
                        L" leads outside the parts directory " + directory +
                        L", or names no file; the add-in refuses the name and opens nothing.";
        result.advice =
            L"Have the arm software name the part without \"..\", drive letters, "
            L"device names or trailing dots.";
        out.push_back(result);
        return;
    }
    // The current user's directory was asked already: one that did not answer, or whose
    // server was not reached, is not asked again.
    const std::wstring sid = CurrentUser().sid;
    const CheckResult* answer = nullptr;
    const CheckResult* found = nullptr;
    for (const CheckResult& check : out) {
        if (check.userSid != sid) continue;
        if (check.name == "parts-directory-answer") answer = &check;
        if (check.name == "parts-directory") found = &check;
    }
    if (answer && answer->outcome == Outcome::Problem) {
        notAnswered(L"the parts directory " + directory + L" did not answer (see above)");
        return;
    }
    if (!answer && found && found->outcome == Outcome::Problem) {
        notAnswered(L"the server of the parts directory " + directory +
                    L" was not reached (see above)");
        return;
    }
    // The file services as the add-in chooses them, on a thread of their own: a parts
    // directory that does not answer holds that thread, never the check.
    const auto exists = std::make_shared<std::atomic<bool>>(false);
    const BoundedAnswer asked = AskWithin(
        [exists, document] {
            const bool apartment = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
            exists->store(win32::ChooseFileServices().fileSystem->FileExists(document));
            if (apartment) CoUninitialize();
        },
        kLongestAnswerWait);
    if (!asked.answered) {
        notAnswered(L"the parts directory " + directory + L" did not answer within " +
                    DurationText(kLongestAnswerWait.count()));
        return;
    }
    if (!exists->load()) {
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

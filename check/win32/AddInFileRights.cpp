/*
 * Reads the owner and access entries of the add-in file and of its folder as text, has
 * WhoMayChange judge each, and merges the two answers into one finding. No line means that both
 * could be read and nobody beyond administrators turned up. Unreadable security, or a user's own
 * per-user copy, gives a Note; other findings are a Problem. When the check is elevated, doNotLoad
 * goes with every line.
 */
#include "check/win32/AddInFileRights.h"

#include <windows.h>

#include <sddl.h>

#include <algorithm>
#include <vector>

#include "check/ChangeRights.h"
#include "check/win32/CheckAccount.h"
#include "check/win32/StationFacts.h"
#include "component/RegistrationLayout.h"
#include "platform/win32/com/ModuleFile.h"
#include "platform/win32/com/Unique.h"

namespace brevon::check {

namespace {

// The owner and the list of entries in the platform's text form; nothing when not readable.
std::optional<std::wstring> SecurityText(const std::wstring& path) {
    // The owner is read too, because on Windows an owner can rewrite the list of entries even when
    // no entry names him.
    constexpr SECURITY_INFORMATION kWanted = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    // This first call only asks for the size; a size still at 0 means the security cannot be read
    // at all.
    GetFileSecurityW(path.c_str(), kWanted, nullptr, 0, &size);
    std::vector<BYTE> descriptor(size);
    if (size == 0 || !GetFileSecurityW(path.c_str(), kWanted, descriptor.data(), size, &size))
        return std::nullopt;
    win32::UniqueLocal<wchar_t*> text;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.data(), SDDL_REVISION_1,
                                                              kWanted, text.Put(), nullptr))
        return std::nullopt;
    return std::wstring(text.Get());
}

// Three names A, B, C become "A, B and C"; two become "A and B"; one stands alone.
std::wstring Listed(const std::vector<std::wstring>& names) {
    std::wstring text;
    for (std::size_t at = 0; at < names.size(); ++at)
        text += (at == 0 ? L"" : at + 1 == names.size() ? L" and " : L", ") + names[at];
    return text;
}

// Registered in this user's own classes, not the machine's: the per-user package's way.
bool RegisteredForThisUserAlone(const std::wstring& serverPath) {
    const std::optional<std::wstring> own =
        RegistryDefaultText(HKEY_CURRENT_USER, L"Software\\Classes\\" + component::ServerKey());
    // Windows paths ignore case, so the comparison does too; without a per-user registration the
    // answer is false.
    return own && _wcsicmp(own->c_str(), serverPath.c_str()) == 0;
}

}  // namespace

AddInFileRightsFinding AddInFileRights(const std::wstring& serverPath) {
    AddInFileRightsFinding finding;
    const CheckAccount& me = TheCheckAccount();
    std::vector<std::wstring> administrators;
    // A SID that could not be read stays out of both lists, so that no empty name is passed on.
    if (me.administrator && !me.sid.empty()) administrators.push_back(me.sid);
    const std::vector<std::wstring> own =
        me.sid.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{me.sid};
    const std::wstring folder = win32::FolderOfFile(serverPath);
    std::vector<std::wstring> others;
    bool onlyOwn = true;
    bool unknown = false;
    std::wstring where;
    // The folder counts as much as the file: whoever may change the folder can put another file
    // under the same name.
    for (const auto& [path, kind] :
         {std::pair{serverPath, ObjectKind::File}, std::pair{folder, ObjectKind::Folder}}) {
        const std::optional<std::wstring> text = SecurityText(path);
        const ChangeRights rights =
            text ? WhoMayChange(*text, kind, administrators, own) : ChangeRights{{}, false, true};
        unknown = unknown || rights.unreadable;
        if (rights.others.empty()) continue;
        where += (where.empty() ? L"" : L" and ") +
                 (kind == ObjectKind::File ? L"the file" : L"its folder " + folder);
        // A name found on both the file and the folder is listed once, in the order first met.
        for (const std::wstring& name : rights.others)
            if (std::find(others.begin(), others.end(), name) == others.end())
                others.push_back(name);
        // Reached only for an object that others may change, so a clean folder does not spoil the
        // answer for the file.
        onlyOwn = onlyOwn && rights.onlyOwn;
    }
    if (others.empty()) {
        // Unreadable security matters only when no name was found: if the file is unreadable but
        // the folder names someone, the Problem below is reported.
        if (unknown) {
            finding.line = CheckResult{
                "add-in-file-rights", Outcome::Note,
                L"Who may change the add-in file " + serverPath +
                    L" or its folder is not known: their security cannot be read.",
                L"Check by hand that only administrators may change the file and its folder."};
            finding.doNotLoad = me.elevated;
        }
        return finding;
    }
    // An elevated check never takes this milder way out: the user's own copy is then code that
    // would run with more rights than that user has.
    if (onlyOwn && RegisteredForThisUserAlone(serverPath) && !me.elevated) {
        finding.line = CheckResult{
            "add-in-file-rights", Outcome::Note,
            L"The add-in file " + serverPath + L" is registered for user " + UserName() +
                L" alone, and besides administrators only that user can change it (" +
                Listed(others) + L"): that user's own copy, as the per-user package installs it.",
            L"Nothing for that user. For a station whose users share it, install Brevon.msi "
            L"for all users instead."};
        return finding;
    }
    finding.line = CheckResult{
        "add-in-file-rights", Outcome::Problem,
        L"The add-in file " + serverPath + L" can be changed by " + Listed(others) + L" (" + where +
            L"): any user of this station can replace the add-in that every user's host loads.",
        L"Install the add-in with the package (Brevon.msi, which puts it in a folder only "
        L"administrators can change), and unregister this copy (regsvr32 /u " +
            serverPath + L")."};
    finding.doNotLoad = me.elevated;
    return finding;
}

}  // namespace brevon::check

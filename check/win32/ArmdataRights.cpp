// The rights on the Armdata folder as the platform would grant them to this user: the folder's
// security descriptor judged against this process's own token (AccessCheck), and so is the
// descriptor a part-change file written there would inherit.
#include <windows.h>

#include <vector>

#include "check/win32/DeeperChecks.h"
#include "check/win32/StationFacts.h"
#include "check/win32/StatusText.h"
#include "platform/win32/com/Unique.h"

namespace brevon::check {

namespace {

GENERIC_MAPPING FileMapping() {
    return {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
}

std::vector<BYTE> SecurityOf(const std::wstring& path, DWORD& error) {
    constexpr SECURITY_INFORMATION kWanted =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    GetFileSecurityW(path.c_str(), kWanted, nullptr, 0, &size);
    std::vector<BYTE> descriptor(size);
    if (size == 0 || !GetFileSecurityW(path.c_str(), kWanted, descriptor.data(), size, &size)) {
        error = GetLastError();
        return {};
    }
    error = 0;
    return descriptor;
}

// True when every right of `desired` would be granted.
bool Grants(PSECURITY_DESCRIPTOR descriptor, HANDLE token, DWORD desired, DWORD& error) {
    GENERIC_MAPPING mapping = FileMapping();
    BYTE privilegeBytes[256] = {};
    DWORD privilegeSize = sizeof privilegeBytes;
    DWORD granted = 0;
    BOOL allowed = FALSE;
    if (!AccessCheck(descriptor, token, desired, &mapping,
                     reinterpret_cast<PRIVILEGE_SET*>(privilegeBytes), &privilegeSize, &granted,
                     &allowed)) {
        error = GetLastError();
        return false;
    }
    return allowed != FALSE;
}

// The security a file written into the folder inherits: the folder's entries that files
// inherit, their generic rights made specific, CREATOR OWNER counted as this user (the arm
// software runs as the user on a station). Its owner is nobody, so that only the entries
// count: on Windows the owner only gains the right to read and change the security, and the
// platform's own inheritance (CreatePrivateObjectSecurity) is not implemented under Wine.
std::vector<BYTE> InheritedByNewFile(PSECURITY_DESCRIPTOR folder, PSID user, DWORD& error) {
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL folderList = nullptr;
    error = 0;
    if (!GetSecurityDescriptorDacl(folder, &present, &folderList, &defaulted)) {
        error = GetLastError();
        return {};
    }
    std::vector<BYTE> listBytes(32 * 1024);  // an ACL counts its size in 16 bits
    auto* list = reinterpret_cast<PACL>(listBytes.data());
    InitializeAcl(list, static_cast<DWORD>(listBytes.size()), ACL_REVISION);
    BYTE creatorBytes[SECURITY_MAX_SID_SIZE] = {};
    DWORD creatorSize = sizeof creatorBytes;
    CreateWellKnownSid(WinCreatorOwnerSid, nullptr, creatorBytes, &creatorSize);
    GENERIC_MAPPING mapping = FileMapping();
    for (DWORD index = 0; present && folderList && index < folderList->AceCount; ++index) {
        void* entry = nullptr;
        if (!GetAce(folderList, index, &entry)) continue;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (!(header->AceFlags & OBJECT_INHERIT_ACE)) continue;
        const bool allows = header->AceType == ACCESS_ALLOWED_ACE_TYPE;
        if (!allows && header->AceType != ACCESS_DENIED_ACE_TYPE) continue;
        // Allowed and denied entries share their layout.
        const auto* access = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        PSID sid = const_cast<DWORD*>(&access->SidStart);
        if (EqualSid(sid, creatorBytes)) sid = user;
        DWORD mask = access->Mask;
        MapGenericMask(&mask, &mapping);
        const BOOL added = allows
                               ? AddAccessAllowedAceEx(list, ACL_REVISION, INHERITED_ACE, mask, sid)
                               : AddAccessDeniedAceEx(list, ACL_REVISION, INHERITED_ACE, mask, sid);
        if (!added) {
            error = GetLastError();
            return {};
        }
    }
    BYTE nobodyBytes[SECURITY_MAX_SID_SIZE] = {};
    DWORD nobodySize = sizeof nobodyBytes;
    CreateWellKnownSid(WinNullSid, nullptr, nobodyBytes, &nobodySize);
    SECURITY_DESCRIPTOR absolute{};
    InitializeSecurityDescriptor(&absolute, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorOwner(&absolute, nobodyBytes, FALSE);
    SetSecurityDescriptorGroup(&absolute, nobodyBytes, FALSE);
    // A folder without a list of entries lets everyone do everything, and so would its files.
    SetSecurityDescriptorDacl(&absolute, present && folderList ? TRUE : FALSE,
                              present && folderList ? list : nullptr, FALSE);
    DWORD size = 0;
    MakeSelfRelativeSD(&absolute, nullptr, &size);
    std::vector<BYTE> relative(size);
    if (size == 0 || !MakeSelfRelativeSD(&absolute, relative.data(), &size)) {
        error = GetLastError();
        return {};
    }
    return relative;
}

PSID UserOf(HANDLE token, std::vector<BYTE>& bytes) {
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    bytes.resize(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, bytes.data(), size, &size))
        return nullptr;
    return reinterpret_cast<TOKEN_USER*>(bytes.data())->User.Sid;
}

}  // namespace

CheckResult ArmdataRights(const std::wstring& armdata, const std::wstring& partChangeFile,
                          bool partChangeFileReadOnly) {
    CheckResult result{"armdata-rights", Outcome::Note, {}, {}};
    const std::wstring user = UserName();
    const auto unknown = [&](const wchar_t* what, DWORD error) {
        result.detail = L"The rights of user " + user + L" in " + armdata + L" are not known: " +
                        what + L" (" + StatusText(HRESULT_FROM_WIN32(error)) + L").";
        result.advice =
            L"Check by hand that the user who runs the host may read and delete files there.";
        return result;
    };
    win32::UniqueHandle processToken;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, processToken.Put()))
        return unknown(L"this program's own token cannot be read", GetLastError());
    win32::UniqueHandle token;
    if (!DuplicateToken(processToken.Get(), SecurityImpersonation, token.Put()))
        return unknown(L"this program's own token cannot be read", GetLastError());
    DWORD error = 0;
    std::vector<BYTE> folder = SecurityOf(armdata, error);
    if (folder.empty()) return unknown(L"the folder's security cannot be read", error);

    const bool mayList = Grants(folder.data(), token.Get(), FILE_LIST_DIRECTORY, error);
    const bool mayCreate = Grants(folder.data(), token.Get(), FILE_ADD_FILE, error);
    const bool mayDeleteChildren = Grants(folder.data(), token.Get(), FILE_DELETE_CHILD, error);
    if (error) return unknown(L"the platform cannot judge the folder's security", error);

    std::vector<BYTE> userBytes;
    const PSID userSid = UserOf(token.Get(), userBytes);
    if (!userSid) return unknown(L"this program's own user cannot be read", GetLastError());
    std::vector<BYTE> inherited = InheritedByNewFile(folder.data(), userSid, error);
    if (inherited.empty())
        return unknown(L"the security of a new file there cannot be worked out", error);
    const bool mayReadNew = Grants(inherited.data(), token.Get(), FILE_READ_DATA, error);
    const bool mayDeleteNew = Grants(inherited.data(), token.Get(), DELETE, error);
    if (error) return unknown(L"the platform cannot judge a new file's security", error);

    bool mayRead = mayReadNew;
    bool mayDelete = mayDeleteChildren || mayDeleteNew;
    std::wstring whose = L"a new file there";
    if (FileExists(partChangeFile)) {
        // The waiting file's own security counts for that file.
        std::vector<BYTE> file = SecurityOf(partChangeFile, error);
        if (!file.empty()) {
            whose = L"the waiting part-change file";
            mayRead = Grants(file.data(), token.Get(), FILE_READ_DATA, error);
            mayDelete = mayDeleteChildren || Grants(file.data(), token.Get(), DELETE, error);
        }
    }

    const std::wstring source = L" (from the folder's security, for " + whose + L")";
    const std::wstring rightsAdvice =
        L"Give " + user + L" (or a group of the user's) the right Modify on " + armdata +
        L": folder Properties, Security, Edit; at least Read, and Delete subfolders and files "
        L"under Advanced. Run this check as the user who runs the host.";
    if (!mayList || !mayRead) {
        result.outcome = Outcome::Problem;
        result.detail = L"User " + user + L" cannot read " +
                        (mayList ? std::wstring(L"files in ") : std::wstring(L"the folder ")) +
                        armdata + source + L": the add-in cannot read the part-change file.";
        result.advice = rightsAdvice;
    } else if (!mayDelete) {
        result.outcome = Outcome::Problem;
        result.detail = L"User " + user + L" cannot delete files in " + armdata + source +
                        L": every part change fails at its first deletion, and nothing shows "
                        L"on the screen.";
        result.advice = rightsAdvice;
    } else if (!mayCreate) {
        result.outcome = Outcome::Note;
        result.detail = L"User " + user + L" may read and delete files in " + armdata +
                        L", but cannot create files there (from the folder's security).";
        result.advice =
            L"Nothing, if the arm software writes the part-change file as a user of its own. "
            L"If it runs as this user, give the user the right to create files there.";
    } else if (partChangeFileReadOnly) {
        result.outcome = Outcome::Note;
        result.detail = L"User " + user + L" may create, read and delete files in " + armdata +
                        source +
                        L", but the waiting part-change file is read-only (see above): the "
                        L"add-in cannot delete that one.";
    } else {
        result.outcome = Outcome::Ok;
        result.detail =
            L"User " + user + L" may create, read and delete files in " + armdata + source + L".";
    }
    return result;
}

}  // namespace brevon::check

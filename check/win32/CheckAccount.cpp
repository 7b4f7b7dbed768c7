/*
 * Asks the process's token once who runs the check and with what power, and keeps the answer for
 * the life of the process. The flags for opening station files rest on that same answer. A query
 * that fails leaves its field at the default, so an unreadable token looks like an ordinary
 * account with an empty SID.
 */
#include "check/win32/CheckAccount.h"

#include <windows.h>

#include <sddl.h>

#include <vector>

#include "platform/win32/com/Unique.h"

namespace brevon::check {

namespace {

CheckAccount ReadAccount() {
    CheckAccount account;
    win32::UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put())) return account;
    DWORD size = 0;
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    std::vector<BYTE> bytes(size);
    if (size > 0 && GetTokenInformation(token.Get(), TokenUser, bytes.data(), size, &size)) {
        // Points into `bytes`, so it is used only inside this block.
        PSID user = reinterpret_cast<TOKEN_USER*>(bytes.data())->User.Sid;
        win32::UniqueLocal<wchar_t*> text;
        if (ConvertSidToStringSidW(user, text.Put())) account.sid = text.Get();
        account.systemAccount = IsWellKnownSid(user, WinLocalSystemSid) != FALSE;
    }
    TOKEN_ELEVATION elevation{};
    DWORD elevationSize = sizeof elevation;
    if (GetTokenInformation(token.Get(), TokenElevation, &elevation, elevationSize, &elevationSize))
        account.elevated = elevation.TokenIsElevated != 0;
    BYTE administrators[SECURITY_MAX_SID_SIZE] = {};
    DWORD administratorsSize = sizeof administrators;
    // Membership counts only when the group is enabled: an administrator running without elevation
    // under UAC gets false.
    BOOL member = FALSE;
    if (CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators,
                           &administratorsSize) &&
        CheckTokenMembership(nullptr, administrators, &member))
        account.administrator = member != FALSE;
    // The system account counts as elevated even if the elevation query failed.
    account.elevated = account.elevated || account.systemAccount;
    return account;
}

}  // namespace

const CheckAccount& TheCheckAccount() {
    static const CheckAccount account = ReadAccount();
    return account;
}

unsigned long StationFileFlags() {
    // Without SECURITY_SQOS_PRESENT, CreateFileW would ignore the identification level.
    unsigned long flags = SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;
    if (TheCheckAccount().elevated) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    return flags;
}

}  // namespace brevon::check

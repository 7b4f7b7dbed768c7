#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/ChangeRights.h"

namespace brevon::check {
namespace {

const std::wstring kUser = L"S-1-5-21-1-2-3-1001";
const std::wstring kOtherUser = L"S-1-5-21-1-2-3-1002";

// Descriptors as the platform writes them for real folders and files.
TEST(ChangeRights, NamesEveryoneButTheAdministratorsWhoMayChangeIt) {
    struct Case {
        const char* what;
        std::wstring sddl;
        ObjectKind kind;
        std::vector<std::wstring> others;
        bool onlyOwn;
    };
    const Case cases[] = {
        {"Program Files' own folder",
         L"O:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"
         L"G:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"
         L"D:PAI(A;;FA;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464)"
         L"(A;CIIO;GA;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464)"
         L"(A;;0x1301bf;;;SY)(A;OICIIO;GA;;;SY)(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)"
         L"(A;;0x1200a9;;;BU)(A;OICIIO;GRGX;;;BU)(A;OICIIO;GA;;;CO)(A;;0x1200a9;;;AC)",
         ObjectKind::Folder,
         {},
         false},
        {"a file the package installed",
         L"O:BAG:SYD:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)(A;ID;0x1200a9;;;BU)",
         ObjectKind::File,
         {},
         false},
        {"a folder users may add files to (C:\\ itself)",
         L"O:SYG:SYD:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;CI;LC;;;AU)"
         L"(A;CIIO;SD;;;AU)",
         ObjectKind::Folder,
         {L"Authenticated Users"},
         false},
        {"adding a subfolder is nothing to a file",
         L"O:BAG:SYD:(A;;FA;;;BA)(A;;LC;;;AU)",
         ObjectKind::File,
         {L"Authenticated Users"},
         false},
        {"a file users may write",
         L"O:BAG:SYD:(A;;FA;;;BA)(A;;0x1301bf;;;BU)(A;;FA;;;IU)",
         ObjectKind::File,
         {L"Users", L"INTERACTIVE"},
         false},
        {"everyone, by a list that is missing",
         L"O:BAG:SY",
         ObjectKind::File,
         {L"Everyone"},
         false},
        {"everyone, by no access control",
         L"O:BAG:SYD:NO_ACCESS_CONTROL",
         ObjectKind::File,
         {L"Everyone"},
         false},
        {"a user's own copy, in his profile",
         L"O:" + kUser + L"G:" + kUser + L"D:(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;FA;;;" +
             kUser + L")",
         ObjectKind::Folder,
         {L"its owner " + kUser, kUser},
         true},
        {"another user's copy",
         L"O:" + kOtherUser + L"D:(A;;FA;;;BA)(A;;FA;;;" + kOtherUser + L")",
         ObjectKind::File,
         {L"its owner " + kOtherUser, kOtherUser},
         false},
        {"writing denied to everyone before it is allowed",
         L"O:BAG:SYD:(D;;FW;;;WD)(A;;FA;;;BA)(A;;0x1200af;;;BU)",
         ObjectKind::File,
         {},
         false},
        {"denied only after it was allowed",
         L"O:BAG:SYD:(A;;FA;;;BU)(D;;FW;;;BU)",
         ObjectKind::File,
         {L"Users"},
         false},
        {"the right to change the entries alone",
         L"O:BAG:SYD:(A;;WD;;;WD)",
         ObjectKind::File,
         {L"Everyone"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChangeRights rights = WhoMayChange(c.sddl, c.kind, {}, {kUser});
        EXPECT_FALSE(rights.unreadable);
        EXPECT_EQ(rights.others, c.others);
        EXPECT_EQ(rights.onlyOwn, c.onlyOwn);
    }
}

// Under Wine every file is its user's, and that user an administrator.
TEST(ChangeRights, CountsTheCheckingAdministratorAsAnAdministrator) {
    const std::wstring wine = L"S-1-5-21-0-0-0-1000";
    const std::wstring sddl = L"O:" + wine +
                              L"G:S-1-5-21-0-0-0-513D:(A;OICI;FA;;;SY)(A;OICI;FA;;;" + wine +
                              L")(A;OICI;0x1200a9;;;WD)";
    EXPECT_TRUE(WhoMayChange(sddl, ObjectKind::Folder, {wine}, {wine}).others.empty());
    EXPECT_EQ(WhoMayChange(sddl, ObjectKind::Folder, {}, {}).others,
              (std::vector<std::wstring>{L"its owner " + wine, wine}));
}

TEST(ChangeRights, TellsATextItCannotRead) {
    for (const std::wstring sddl : {L"garbage", L"O:BAD:(A;;ZZ;;;BU)", L"O:BAD:(A;;FA;;BU)"}) {
        SCOPED_TRACE(std::string(sddl.begin(), sddl.end()));
        EXPECT_TRUE(WhoMayChange(sddl, ObjectKind::File, {}, {}).unreadable);
    }
}

}  // namespace
}  // namespace brevon::check

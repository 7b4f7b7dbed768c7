/*
 * Turns a security descriptor's text into the list of those, besides administrators, whose rights
 * let them change the object. Parse cuts the text into its owner and its entries, with aliases and
 * rights codes already turned into identifiers and bits. WhoMayChange then walks the entries in
 * their order, takes off what was denied earlier, and keeps whoever is left with a changing right.
 * Text that Parse refuses is reported as unreadable rather than as an empty list.
 */
#include "check/ChangeRights.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <map>
#include <optional>

namespace brevon::check {

namespace {

constexpr std::uint32_t kDelete = 0x10000, kWriteDac = 0x40000, kWriteOwner = 0x80000;
constexpr std::uint32_t kGenericAll = 0x10000000, kGenericWrite = 0x40000000;
// Writing or appending a file's data; adding a file or a folder to a folder, deleting in it.
constexpr std::uint32_t kFileChanges =
    0x2 | 0x4 | kDelete | kWriteDac | kWriteOwner | kGenericAll | kGenericWrite;
// 0x40 is the right to delete what a folder holds, so it counts for folders alone.
constexpr std::uint32_t kFolderChanges = kFileChanges | 0x40;

const std::wstring kTrustedInstaller =
    L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
const std::wstring kEveryone = L"S-1-1-0";

// The aliases the platform writes for well-known identifiers, as identifiers.
const std::map<std::wstring, std::wstring>& Aliases() {
    // Two letters can mean one thing here and another as a right: WD is Everyone in this table and
    // the right to change the entries in RightsOf, so the two tables must stay apart.
    static const std::map<std::wstring, std::wstring> aliases = {
        {L"BA", L"S-1-5-32-544"}, {L"SY", L"S-1-5-18"},     {L"BU", L"S-1-5-32-545"},
        {L"AU", L"S-1-5-11"},     {L"WD", L"S-1-1-0"},      {L"IU", L"S-1-5-4"},
        {L"CO", L"S-1-3-0"},      {L"CG", L"S-1-3-1"},      {L"OW", L"S-1-3-4"},
        {L"PU", L"S-1-5-32-547"}, {L"BG", L"S-1-5-32-546"}, {L"AN", L"S-1-5-7"},
        {L"NU", L"S-1-5-2"},      {L"LS", L"S-1-5-19"},     {L"NS", L"S-1-5-20"},
        {L"AC", L"S-1-15-2-1"},   {L"SO", L"S-1-5-32-549"}, {L"BO", L"S-1-5-32-551"},
        {L"RD", L"S-1-5-32-555"}, {L"RC", L"S-1-5-12"},     {L"SU", L"S-1-5-6"},
    };
    return aliases;
}

// Names for the report, looked up by identifier, so an alias must have gone through SidOf first.
// One without a name here is shown as its identifier.
const std::map<std::wstring, std::wstring>& Shown() {
    static const std::map<std::wstring, std::wstring> shown = {
        {L"S-1-5-32-545", L"Users"},       {L"S-1-5-11", L"Authenticated Users"},
        {L"S-1-1-0", L"Everyone"},         {L"S-1-5-4", L"INTERACTIVE"},
        {L"S-1-5-32-547", L"Power Users"}, {L"S-1-5-32-546", L"Guests"},
        {L"S-1-5-7", L"ANONYMOUS LOGON"},  {L"S-1-5-2", L"NETWORK"},
    };
    return shown;
}

// Text that is no alias comes back as it is, which lets full identifiers through.
std::wstring SidOf(const std::wstring& text) {
    const auto alias = Aliases().find(text);
    return alias != Aliases().end() ? alias->second : text;
}

// Rights come either as one hexadecimal number or as two-letter codes run together: "SDWD" gives
// 0x10000 | 0x40000 = 0x50000. An empty field gives no rights; an unknown code gives nothing, so
// the caller cannot mistake it for no rights.
std::optional<std::uint32_t> RightsOf(const std::wstring& text) {
    if (text.rfind(L"0x", 0) == 0 || text.rfind(L"0X", 0) == 0) {
        wchar_t* end = nullptr;
        const unsigned long value = std::wcstoul(text.c_str() + 2, &end, 16);
        if (end == text.c_str() + 2 || *end != L'\0') return std::nullopt;
        return static_cast<std::uint32_t>(value);
    }
    static const std::map<std::wstring, std::uint32_t> codes = {
        {L"GA", kGenericAll}, {L"GR", 0x80000000}, {L"GW", kGenericWrite}, {L"GX", 0x20000000},
        {L"RC", 0x20000},     {L"SD", kDelete},    {L"WD", kWriteDac},     {L"WO", kWriteOwner},
        {L"FA", 0x1F01FF},    {L"FR", 0x120089},   {L"FW", 0x120116},      {L"FX", 0x1200A0},
        {L"KA", 0xF003F},     {L"KR", 0x20019},    {L"KW", 0x20006},       {L"KX", 0x20019},
        {L"CC", 0x1},         {L"DC", 0x2},        {L"LC", 0x4},           {L"SW", 0x8},
        {L"RP", 0x10},        {L"WP", 0x20},       {L"DT", 0x40},          {L"LO", 0x80},
        {L"CR", 0x100},
    };
    if (text.size() % 2 != 0) return std::nullopt;
    std::uint32_t rights = 0;
    for (std::size_t at = 0; at < text.size(); at += 2) {
        const auto code = codes.find(text.substr(at, 2));
        if (code == codes.end()) return std::nullopt;
        rights |= code->second;
    }
    return rights;
}

// Empty pieces are kept, so a field's place does not shift: "A;;FA;;;BA" gives six, with the
// rights third and the identifier sixth.
std::vector<std::wstring> Split(const std::wstring& text, wchar_t by) {
    std::vector<std::wstring> parts(1);
    for (const wchar_t c : text) {
        if (c == by) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

struct Entry {
    bool allows = false;
    std::uint32_t rights = 0;
    std::wstring sid;
};

// The owner and the entries that apply to the object itself; nothing when the text is not
// the platform's form. No list at all (a null DACL) is one entry: everyone, every right.
struct Parsed {
    std::wstring owner;
    std::vector<Entry> entries;
};
// In "O:BAG:SYD:(A;;FA;;;BA)" the owner's part ends at the G and gives "BA", the group is stepped
// over, and D holds one entry. The group (G) and audit (S) parts do not reach the result.
std::optional<Parsed> Parse(const std::wstring& sddl) {
    Parsed parsed;
    bool listSeen = false;
    std::size_t at = 0;
    while (at < sddl.size()) {
        if (at + 1 >= sddl.size() || sddl[at + 1] != L':') return std::nullopt;
        const wchar_t part = sddl[at];
        std::size_t end = at + 2;
        // A part runs to the next "X:" outside parentheses.
        int depth = 0;
        while (end < sddl.size()) {
            if (sddl[end] == L'(') ++depth;
            if (sddl[end] == L')') --depth;
            if (depth == 0 && end + 1 < sddl.size() && sddl[end + 1] == L':' &&
                (sddl[end] == L'O' || sddl[end] == L'G' || sddl[end] == L'D' ||
                 sddl[end] == L'S') &&
                sddl[end - 1] != L';' && sddl[end - 1] != L'(')
                break;
            ++end;
        }
        const std::wstring body = sddl.substr(at + 2, end - at - 2);
        if (part == L'O') parsed.owner = SidOf(body);
        if (part == L'D') {
            listSeen = true;
            const std::size_t first = body.find(L'(');
            const std::wstring flags = body.substr(0, first);
            if (flags.find(L"NO_ACCESS_CONTROL") != std::wstring::npos) {
                parsed.entries.push_back({true, kGenericAll, kEveryone});
            }
            std::size_t open = first;
            while (open != std::wstring::npos) {
                const std::size_t close = body.find(L')', open);
                if (close == std::wstring::npos) return std::nullopt;
                const std::vector<std::wstring> fields =
                    Split(body.substr(open + 1, close - open - 1), L';');
                if (fields.size() < 6) return std::nullopt;
                const std::optional<std::uint32_t> rights = RightsOf(fields[2]);
                // One entry whose rights cannot be read spoils the whole answer; leaving it out
                // could hide somebody who may change the object.
                if (!rights) return std::nullopt;
                const bool inheritOnly = fields[1].find(L"IO") != std::wstring::npos;
                if (!inheritOnly && (fields[0] == L"A" || fields[0] == L"D"))
                    parsed.entries.push_back({fields[0] == L"A", *rights, SidOf(fields[5])});
                open = body.find(L'(', close);
            }
        }
        at = end;
    }
    // A missing D part means no list, which grants everyone everything; a D part with no entries
    // adds none, which grants nobody anything.
    if (!listSeen) parsed.entries.push_back({true, kGenericAll, kEveryone});
    return parsed;
}

bool Contains(const std::vector<std::wstring>& list, const std::wstring& sid) {
    return std::find(list.begin(), list.end(), sid) != list.end();
}

}  // namespace

ChangeRights WhoMayChange(const std::wstring& sddl, ObjectKind kind,
                          const std::vector<std::wstring>& administrators,
                          const std::vector<std::wstring>& ownSids) {
    ChangeRights result;
    const std::optional<Parsed> parsed = Parse(sddl);
    if (!parsed) {
        // others stays empty here as well, so a caller has to look at unreadable first.
        result.unreadable = true;
        return result;
    }
    const auto administrative = [&](const std::wstring& sid) {
        // CREATOR OWNER and OWNER RIGHTS stand for the owner, judged as the owner.
        return sid == L"S-1-5-32-544" || sid == L"S-1-5-18" || sid == kTrustedInstaller ||
               sid == L"S-1-3-0" || sid == L"S-1-3-4" || Contains(administrators, sid);
    };
    const std::uint32_t changes = kind == ObjectKind::Folder ? kFolderChanges : kFileChanges;
    std::vector<std::wstring> others;
    // The same party can have several entries; it is listed once, at its first place.
    const auto add = [&](const std::wstring& shown) {
        if (!Contains(others, shown)) others.push_back(shown);
    };
    // Falls at the first party outside ownSids. With nobody listed it would stay true, hence the
    // test for an empty list at the end.
    bool onlyOwn = true;
    if (!parsed->owner.empty() && !administrative(parsed->owner)) {
        add(L"its owner " + parsed->owner);
        onlyOwn = onlyOwn && Contains(ownSids, parsed->owner);
    }
    // Entries in order: a right denied to someone, or to everyone, before it is allowed.
    std::map<std::wstring, std::uint32_t> denied;
    for (const Entry& entry : parsed->entries) {
        if (!entry.allows) {
            denied[entry.sid] |= entry.rights;
            continue;
        }
        // A denial works on the entries after it alone. Read rights (FR, 0x120089) share no bit
        // with the changing rights and are passed over; write rights (FW, 0x120116) share 0x2 and
        // 0x4, so their holder is listed. If 0x6 was denied to the same identifier before,
        // 0x120110 is left and no longer counts.
        const std::uint32_t granted = entry.rights & ~denied[entry.sid] & ~denied[kEveryone];
        if (!(granted & changes) || administrative(entry.sid)) continue;
        const auto shown = Shown().find(entry.sid);
        add(shown != Shown().end() ? shown->second : entry.sid);
        onlyOwn = onlyOwn && Contains(ownSids, entry.sid);
    }
    result.onlyOwn = !others.empty() && onlyOwn;
    result.others = std::move(others);
    return result;
}

}  // namespace brevon::check

// How long the parts directory takes to answer, asked as the add-in asks at each part change
// (whether a path there exists), on a thread of its own: a server that never answers would
// hold that thread, never the check. A directory on the network that is not there is asked
// again at its share, so that a server not reached is told apart from a folder not made.
#include <windows.h>

#include <memory>

#include "check/PartChangeFileTracker.h"
#include "check/win32/BoundedQuestion.h"
#include "check/win32/DeeperChecks.h"
#include "check/win32/StatusText.h"

namespace brevon::check {

namespace {

constexpr std::chrono::milliseconds kSlow{1000};

// "\\server\share" of a UNC path (also in its "\\?\UNC\" form); nothing for any other path.
std::optional<std::wstring> UncShareOf(const std::wstring& path) {
    std::wstring rest;
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
        rest = path.substr(8);
    else if (path.rfind(L"\\\\", 0) == 0 && path.rfind(L"\\\\?\\", 0) != 0 &&
             path.rfind(L"\\\\.\\", 0) != 0)
        rest = path.substr(2);
    else
        return std::nullopt;
    const std::size_t server = rest.find(L'\\');
    if (server == 0 || server == std::wstring::npos || server + 1 >= rest.size())
        return std::nullopt;
    const std::size_t share = rest.find(L'\\', server + 1);
    return L"\\\\" + rest.substr(0, share);
}

// The share a path is on: a UNC path's, or a drive letter mapped to the network.
std::optional<NetworkShare> NetworkShareOf(const std::wstring& path) {
    if (const std::optional<std::wstring> unc = UncShareOf(path)) {
        const std::wstring rest = unc->substr(2);
        return NetworkShare{*unc, L"the server " + rest.substr(0, rest.find(L'\\'))};
    }
    if (path.size() >= 2 && path[1] == L':' && iswalpha(path[0])) {
        const std::wstring root = path.substr(0, 2) + L"\\";
        if (GetDriveTypeW(root.c_str()) == DRIVE_REMOTE)
            return NetworkShare{root, L"the server of network drive " + path.substr(0, 2)};
    }
    return std::nullopt;
}

bool IsFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

constexpr wchar_t kNetworkAdvice[] =
    L"Check the network connection and the server that holds the parts directory (a drive "
    L"that is mapped but not connected, a server asleep), or set a parts directory on a drive "
    L"that answers.";

}  // namespace

DirectoryAnswer AskDirectory(const std::wstring& directory, std::chrono::milliseconds bound) {
    struct Found {
        DWORD error = 0;
        bool exists = false;
        std::optional<NetworkShare> share;
        bool shareReached = true;
        DWORD shareError = 0;
    };
    const auto found = std::make_shared<Found>();
    const BoundedAnswer asked = AskWithin(
        [found, directory] {
            Found here;
            const DWORD attributes = GetFileAttributesW(directory.c_str());
            here.error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
            here.exists = IsFolder(attributes);
            here.share = NetworkShareOf(directory);
            if (!here.exists && here.share) {
                const std::wstring root =
                    here.share->root.back() == L'\\' ? here.share->root : here.share->root + L"\\";
                const DWORD shareAttributes = GetFileAttributesW(root.c_str());
                here.shareReached = IsFolder(shareAttributes);
                here.shareError = here.shareReached ? 0 : GetLastError();
            }
            *found = std::move(here);
        },
        bound);
    DirectoryAnswer answer;
    answer.directory = directory;
    answer.bound = bound;
    answer.answered = asked.answered;
    answer.took = asked.took;
    if (!asked.answered) {
        // Read only from the path, never from what the thread still holds.
        answer.share = UncShareOf(directory) ? NetworkShareOf(directory) : std::nullopt;
        return answer;
    }
    answer.exists = found->exists;
    answer.error = found->error;
    answer.share = found->share;
    answer.shareReached = found->shareReached;
    answer.shareError = found->shareError;
    return answer;
}

CheckResult ServerNotReached(const std::wstring& head, const DirectoryAnswer& answer) {
    return {"parts-directory", Outcome::Problem,
            head + L" is on the network share " + answer.share->root + L", and " +
                answer.share->server + L" was not reached (" +
                StatusText(HRESULT_FROM_WIN32(answer.shareError)) +
                L"): at every part change the add-in looks there, and the part does not open.",
            kNetworkAdvice};
}

CheckResult PartsDirectoryAnswer(const DirectoryAnswer& answer) {
    const std::wstring& directory = answer.directory;
    CheckResult result{"parts-directory-answer", Outcome::Ok, {}, {}};
    if (!answer.answered) {
        result.outcome = Outcome::Problem;
        result.detail = L"The parts directory " + directory + L" did not answer within " +
                        DurationText(answer.bound.count()) +
                        (answer.share ? L": " + answer.share->server + L" was not reached" : L"") +
                        L": at every part change the host waits for it, and the part may not "
                        L"open.";
        result.advice = kNetworkAdvice;
    } else if (answer.took > kSlow) {
        result.outcome = Outcome::Note;
        result.detail = L"The parts directory " + directory + L" took " +
                        DurationText(answer.took.count()) +
                        L" to answer: the host waits that long at every part change.";
        result.advice =
            L"A slow or sleeping file server: have the share kept awake, or keep the parts on "
            L"a faster drive.";
    } else {
        result.detail = L"The parts directory " + directory + L" answered in " +
                        DurationText(answer.took.count()) + L".";
    }
    return result;
}

}  // namespace brevon::check

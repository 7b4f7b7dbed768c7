#include "standin/host/HostWorld.h"

#include <algorithm>

#include "core/Failure.h"
#include "platform/win32/com/Dispatch.h"
#include "standin/host/CallText.h"
#include "standin/host/HostObjects.h"
#include "standin/support/Registration.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

using brevon::win32::Bstr;
using brevon::win32::ComPtr;

namespace standin {
namespace {

// The worlds alive, oldest first. Apartment-threaded: touched on the creating threads only.
std::vector<HostWorld*>& LiveWorlds() {
    static std::vector<HostWorld*> worlds;
    return worlds;
}

const wchar_t* const kMembers[] = {
    L"AddLauncher",    L"SetLauncherBitmap", L"GetApplication",
    L"ActiveDocument", L"Documents",         L"Open",
    L"Name",           L"RunCommand",        L"CreateFileWatcher",
    L"Watch",
};

}  // namespace

HostWorld::HostWorld()
    : typeLib_(LoadModuleTypeLib(reinterpret_cast<HMODULE>(&__ImageBase))),
      manager_(std::make_unique<StandInManager>(*this)),
      application_(std::make_unique<StandInApplication>(*this)),
      documents_(std::make_unique<StandInDocuments>(*this)) {
    LiveWorlds().push_back(this);
}

HostWorld::~HostWorld() {
    auto& worlds = LiveWorlds();
    worlds.erase(std::remove(worlds.begin(), worlds.end(), this), worlds.end());
}

HRESULT HostWorld::CreateManager(REFIID riid, void** object) {
    auto* world = new HostWorld();
    const CallCounter::OwnCalls own;  // the client's calls begin with the manager
    const HRESULT hr = world->manager_->QueryInterface(riid, object);
    if (FAILED(hr)) delete world;
    return hr;
}

HostWorld* HostWorld::Newest() noexcept {
    const auto& worlds = LiveWorlds();
    return worlds.empty() ? nullptr : worlds.back();
}

void HostWorld::Unhold() noexcept {
    if (--refs_ == 0) delete this;
}

HRESULT HostWorld::Record(const wchar_t* member, std::wstring line) {
    HRESULT status = S_OK;
    const auto armed = std::find_if(armed_.begin(), armed_.end(), [member](const Armed& entry) {
        return entry.member == member;
    });
    if (armed != armed_.end()) {
        if (armed->skip > 0) {
            --armed->skip;
        } else {
            status = armed->status;
            armed_.erase(armed);
            line += L" failed " + HexText(static_cast<unsigned long>(status));
        }
    }
    log_.push_back(line);
    if (const ComPtr<IStandInObserver> observer = observer_) {
        const WorldHold hold(*this);
        observer->OnCall(Bstr(line).Get());
    }
    return status;
}

void HostWorld::RecordEvent(const std::wstring& line) {
    if (const ComPtr<IStandInObserver> observer = observer_) {
        const WorldHold hold(*this);
        observer->OnEvent(Bstr(line).Get());
    }
}

bool HostWorld::IsKnownMember(const std::wstring& member) {
    return std::find(std::begin(kMembers), std::end(kMembers), member) != std::end(kMembers);
}

void HostWorld::Arm(std::wstring member, HRESULT status, LONG skip) {
    std::erase_if(armed_, [&member](const Armed& entry) { return entry.member == member; });
    armed_.push_back({std::move(member), status, skip});
}

void HostWorld::SetObserver(ComPtr<IStandInObserver> observer) {
    const WorldHold hold(*this);
    std::swap(observer_, observer);  // the old observer goes at the end of this scope
}

ComPtr<ITypeInfo> HostWorld::TypeInfo(REFGUID guid) const {
    ComPtr<ITypeInfo> info;
    brevon::Check(typeLib_->GetTypeInfoOfGuid(guid, info.Put()));
    return info;
}

StandInDocument& HostWorld::DocumentAt(const std::wstring& path) {
    for (const auto& document : openDocuments_) {
        if (CompareStringOrdinal(document->Path().c_str(), -1, path.c_str(), -1, TRUE) ==
            CSTR_EQUAL) {
            return *document;
        }
    }
    openDocuments_.push_back(std::make_unique<StandInDocument>(*this, path));
    return *openDocuments_.back();
}

StandInDocument& HostWorld::DocumentNamed(const std::wstring& name) {
    for (const auto& document : openDocuments_) {
        if (document->FileName() == name) return *document;
    }
    openDocuments_.push_back(std::make_unique<StandInDocument>(*this, name));
    return *openDocuments_.back();
}

LONG HostWorld::DocumentReferences() const noexcept {
    LONG sum = 0;
    for (const auto& document : openDocuments_) sum += document->OutsideReferences();
    return sum;
}

}  // namespace standin

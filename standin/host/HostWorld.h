#pragma once
// One stand-in host: the add-in manager that a client created, the application, its
// documents, and the log of every call made on them. The world lives as long as any of its
// objects is referenced from outside; each object counts only the references held on it from
// outside, which is what OutstandingReferences reports.
#include <windows.h>

#include <oaidl.h>
#include <wrl/client.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "standin/host/StandInHost.h"
#include "standin/support/ModuleLife.h"

namespace standin {

class HostWorld;
class StandInManager;
class StandInApplication;
class StandInDocuments;
class StandInDocument;

// The reference count of one object of a world.
class WorldObject {
  public:
    WorldObject(const WorldObject&) = delete;
    WorldObject& operator=(const WorldObject&) = delete;
    LONG References() const noexcept { return static_cast<LONG>(refs_.load()); }

  protected:
    explicit WorldObject(HostWorld& world) noexcept : world_(world) {}
    ~WorldObject() = default;
    ULONG AddReference() noexcept;
    ULONG ReleaseReference() noexcept;

    HostWorld& world_;

  private:
    std::atomic<ULONG> refs_{0};
};

// Holds a world alive for a scope in which a call out may release its last object.
class WorldHold {
  public:
    explicit WorldHold(HostWorld& world) noexcept;
    WorldHold(const WorldHold&) = delete;
    WorldHold& operator=(const WorldHold&) = delete;
    ~WorldHold();

  private:
    HostWorld& world_;
};

class HostWorld {
  public:
    // The new world's manager, queried for `riid`.
    static HRESULT CreateManager(REFIID riid, void** object);
    // The newest live world, or null.
    static HostWorld* Newest() noexcept;

    void Hold() noexcept { ++refs_; }
    void Unhold() noexcept;

    // Appends `line`, tells the observer, and answers the failure armed for `member`: then
    // the line says so and the caller fails with it.
    HRESULT Record(const wchar_t* member, std::wstring line);
    void RecordEvent(const std::wstring& line);

    static bool IsKnownMember(const std::wstring& member);
    void Arm(std::wstring member, HRESULT status, LONG skip);
    void ClearLog() noexcept { log_.clear(); }
    const std::vector<std::wstring>& Log() const noexcept { return log_; }
    void SetObserver(Microsoft::WRL::ComPtr<IStandInObserver> observer);

    Microsoft::WRL::ComPtr<ITypeInfo> TypeInfo(REFGUID guid) const;

    StandInManager& Manager() noexcept { return *manager_; }
    StandInApplication& Application() noexcept { return *application_; }
    StandInDocuments& Documents() noexcept { return *documents_; }

    // The document opened at `path` (compared without letter case), opened now if need be.
    StandInDocument& DocumentAt(const std::wstring& path);
    // The open document named `name` (compared exactly), opened under that name if need be.
    StandInDocument& DocumentNamed(const std::wstring& name);
    StandInDocument* ActiveDocument() const noexcept { return active_; }
    void SetActiveDocument(StandInDocument* document) noexcept { active_ = document; }
    bool noDocumentAsEmpty = false;
    LONG DocumentReferences() const noexcept;
    LONG launchers = 0;

  private:
    HostWorld();
    ~HostWorld();

    struct Armed {
        std::wstring member;
        HRESULT status;
        LONG skip;
    };

    std::atomic<LONG> refs_{0};
    LiveObject live_;
    Microsoft::WRL::ComPtr<ITypeLib> typeLib_;
    std::vector<std::wstring> log_;
    std::vector<Armed> armed_;
    Microsoft::WRL::ComPtr<IStandInObserver> observer_;
    std::unique_ptr<StandInManager> manager_;
    std::unique_ptr<StandInApplication> application_;
    std::unique_ptr<StandInDocuments> documents_;
    std::vector<std::unique_ptr<StandInDocument>> openDocuments_;
    StandInDocument* active_ = nullptr;
};

}  // namespace standin

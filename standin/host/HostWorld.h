#pragma once
// One stand-in host: the add-in manager that a client created, the application, its
// documents, and the log of every call made on them. The world lives as long as any of its
// objects is referenced from outside; each object counts only the references held on it from
// outside, which is what OutstandingReferences reports.
#include <windows.h>

#include <oaidl.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/ModuleCount.h"
#include "standin/host/StandInHost.h"
#include "standin/support/CallCounter.h"

namespace standin {

class StandInManager;
class StandInApplication;
class StandInDocuments;
class StandInDocument;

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
    void SetObserver(brevon::win32::ComPtr<IStandInObserver> observer);

    // The calls that clients make on this world's objects, for a fault sweep.
    CallCounter& Calls() noexcept { return calls_; }

    brevon::win32::ComPtr<ITypeInfo> TypeInfo(REFGUID guid) const;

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
    brevon::win32::ModuleReference module_;
    brevon::win32::ComPtr<ITypeLib> typeLib_;
    std::vector<std::wstring> log_;
    std::vector<Armed> armed_;
    CallCounter calls_;
    brevon::win32::ComPtr<IStandInObserver> observer_;
    std::unique_ptr<StandInManager> manager_;
    std::unique_ptr<StandInApplication> application_;
    std::unique_ptr<StandInDocuments> documents_;
    std::vector<std::unique_ptr<StandInDocument>> openDocuments_;
    StandInDocument* active_ = nullptr;
};

// Holds a world alive for a scope in which a call out may release its last object.
class WorldHold {
  public:
    explicit WorldHold(HostWorld& world) noexcept : world_(world) { world_.Hold(); }
    WorldHold(const WorldHold&) = delete;
    WorldHold& operator=(const WorldHold&) = delete;
    ~WorldHold() { world_.Unhold(); }

  private:
    HostWorld& world_;
};

}  // namespace standin

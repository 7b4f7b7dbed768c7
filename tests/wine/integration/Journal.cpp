#include "Journal.h"

#include <atomic>

namespace brevon::integration {
namespace {

Journal* current = nullptr;  // the journal the window hook writes to

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    const int length = GetClassNameW(window, name, 64);
    return std::wstring(name, static_cast<std::size_t>(length > 0 ? length : 0));
}

LRESULT CALLBACK WatchWindows(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && current) {
        const auto window = reinterpret_cast<HWND>(wParam);
        const CREATESTRUCTW& created = *reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        const bool topLevel = !(created.style & WS_CHILD) && created.hwndParent != HWND_MESSAGE;
        if (topLevel && (created.style & WS_CAPTION) == WS_CAPTION) {
            if (ClassOf(window) == L"#32770") {
                current->Add(Journal::Kind::Box, L"");
            } else {
                const bool named = created.lpszName && !IS_INTRESOURCE(created.lpszName);
                current->Add(Journal::Kind::Window, named ? created.lpszName : L"");
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// Told of each line by the stand-in host; it may outlive the journal for a moment.
class Journal::Observer final : public IStandInObserver {
  public:
    explicit Observer(Journal& journal) : journal_(&journal) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IStandInObserver) {
            *object = static_cast<IStandInObserver*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE OnCall(BSTR line) override { return Record(Kind::Call, line); }
    HRESULT STDMETHODCALLTYPE OnEvent(BSTR line) override { return Record(Kind::Event, line); }

    void Detach() { journal_ = nullptr; }

  private:
    HRESULT Record(Kind kind, BSTR line) {
        try {
            if (journal_) journal_->Add(kind, std::wstring(line ? line : L"", SysStringLen(line)));
            return S_OK;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

    Journal* journal_;
    std::atomic<ULONG> references_{1};
};

Journal::Journal(IStandInHost& host) : host_(host) {
    *observer_.GetAddressOf() = new Observer(*this);  // takes over its first reference
    host_.SetObserver(observer_.Get());
    current = this;
    hook_ = SetWindowsHookExW(WH_CBT, WatchWindows, nullptr, GetCurrentThreadId());
}

Journal::~Journal() {
    if (hook_) UnhookWindowsHookEx(hook_);
    current = nullptr;
    host_.SetObserver(nullptr);
    observer_->Detach();
}

void Journal::Clear() {
    const std::lock_guard lock(mutex_);
    entries_.clear();
}

std::vector<Journal::Entry> Journal::Entries() const {
    const std::lock_guard lock(mutex_);
    return entries_;
}

std::size_t Journal::Size() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

void Journal::Add(Kind kind, std::wstring text) {
    const std::lock_guard lock(mutex_);
    entries_.push_back({kind, std::move(text), kind == Kind::Box ? boxes_++ : 0});
}

}  // namespace brevon::integration

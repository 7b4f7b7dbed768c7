// The part-directory setting through the dialog's presenter, frmAppSettings, on a view whose
// controls answer from the input (drives that fail, folders that cannot be reached, texts
// of any length), driven by a user whose steps come from the input too. Checked:
//   - the drive change catches a failure to move the directory list and lets only running
//     out of memory and a failure of its own reset through; nothing else escapes an event;
//   - the events the controls raise come to an end;
//   - OK stores exactly the text in the box as the setting and as the parts directory in
//     force (unless storing fails, when neither changes) and closes; Cancel changes nothing;
//   - the text stored goes through the part document's containment decision and its box
//     text without trouble.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "addin/PartChangeFile.h"
#include "addin/PartDocumentContainment.h"
#include "core/Failure.h"
#include "fuzz/FuzzInput.h"
#include "lookup/mRegistryStuff.h"
#include "settings/PartDirectorySetting.h"
#include "settings/frmAppSettings.h"
#include "tests/unit/FakeFullPaths.h"

namespace brevon::fuzz {
namespace {

constexpr Status kNotReady = static_cast<Status>(0x80070015u);     // moving the list
constexpr Status kNoSuchDrive = static_cast<Status>(0x8007000Fu);  // setting the drive
constexpr Status kStoreFailed = static_cast<Status>(0x80070005u);  // saving the setting
constexpr int kDeepestEvent = 16;

class ScriptedView final : public AppSettingsView {
  public:
    explicit ScriptedView(FuzzedDataProvider& input) : in(input) {}

    FuzzedDataProvider& in;
    frmAppSettings* presenter = nullptr;
    std::wstring drive = L"C:";
    std::wstring directory = L"C:\\Work";
    std::wstring text;
    bool closed = false;
    int depth = 0;

    void SetDrive(const std::wstring& to) override {
        if (in.ConsumeIntegralInRange(0, 15) == 0) Fail(kNoSuchDrive);
        if (to.size() < 2 || to[1] != L':') return;
        const std::wstring shown = {fakes::AsciiUpper(to[0]), L':'};
        if (shown == drive) return;
        drive = shown;
        Raise([this] { presenter->drive1_Change(); });
    }
    std::wstring Drive() const override { return drive; }

    void SetDirectoryPath(const std::wstring& path) override {
        switch (in.ConsumeIntegralInRange(0, 31)) {
            case 0:
                Fail(kNotReady);
            case 1:
                throw std::runtime_error("the drive holds no medium");
            case 2:
                throw std::bad_alloc();
            default:
                break;
        }
        const std::wstring full = path.size() == 2 ? path + L"\\" : path;
        if (full == directory) return;
        directory = full;
        Raise([this] { presenter->Dir1_Change(); });
    }
    std::wstring DirectoryPath() const override { return directory; }

    void SetPathText(const std::wstring& value) override { text = value; }
    std::wstring PathText() const override { return text; }
    void Close() override { closed = true; }

    // A control's change event, raised from within the call that changed it.
    template <typename Event>
    void Raise(Event event) {
        BREVON_FUZZ_CHECK(depth < kDeepestEvent);
        ++depth;
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth};
        event();
    }
};

class ScriptedStore final : public SettingsStore {
  public:
    explicit ScriptedStore(FuzzedDataProvider& input) : in(input) {}
    FuzzedDataProvider& in;
    std::vector<std::wstring> saved;

    std::wstring GetSetting(const std::wstring&, const std::wstring&, const std::wstring&,
                            const std::wstring& defaultValue) override {
        return defaultValue;
    }
    void SaveSetting(const std::wstring& appName, const std::wstring& section,
                     const std::wstring& key, const std::wstring& value) override {
        BREVON_FUZZ_CHECK(appName == kAppTitle && section == kSettingSection && key == kSettingKey);
        if (in.ConsumeIntegralInRange(0, 15) == 0) Fail(kStoreFailed);
        saved.push_back(value);
    }
};

// Runs one event as the window would: what escapes it ends the dialog.
template <typename Event>
bool Survives(Event event) {
    try {
        event();
        return true;
    } catch (const Failure& failure) {
        BREVON_FUZZ_CHECK(failure.status() == kNoSuchDrive || failure.status() == kStoreFailed);
    } catch (const std::bad_alloc&) {
    }
    return false;
}

}  // namespace
}  // namespace brevon::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brevon;
    using namespace brevon::fuzz;
    FuzzedDataProvider in(data, size);

    ScriptedView view(in);
    ScriptedStore store(in);
    const std::wstring moduleFolder =
        OneOf(in, {L"C:\\Program Files\\Brevon", L"\\\\server\\share\\Brevon", L"D:\\", L""}, 48);
    frmAppSettings form(view, store, moduleFolder);
    view.presenter = &form;
    const std::wstring before = OneOf(in, {L"C:\\Ruza\\Parts\\", L""}, 16);
    mRegistryStuff::sPartDirectory() = before;

    bool open = Survives([&] { form.Form_Load(); });
    for (int step = 0; open && step < 24 && in.remaining_bytes() > 0; ++step) {
        switch (in.ConsumeIntegralInRange(0, 5)) {
            case 0:  // the user picks a drive
                view.drive = {static_cast<wchar_t>(L'A' + in.ConsumeIntegralInRange(0, 25)), L':'};
                open = Survives([&] { form.drive1_Change(); });
                break;
            case 1:  // the user opens a folder
                view.directory = WideText(in, 64);
                open = Survives([&] { form.Dir1_Change(); });
                break;
            case 2:  // the user types
                view.text = WideText(in, 300);
                break;
            case 3: {
                const std::size_t saves = store.saved.size();
                const std::wstring typed = view.text;
                open = Survives([&] { form.OKButton_Click(); });
                if (store.saved.size() == saves) {
                    // Storing failed: the event ended there.
                    BREVON_FUZZ_CHECK(!open && !view.closed);
                    BREVON_FUZZ_CHECK(mRegistryStuff::sPartDirectory() == before);
                    break;
                }
                BREVON_FUZZ_CHECK(store.saved.size() == saves + 1 && store.saved.back() == typed);
                BREVON_FUZZ_CHECK(mRegistryStuff::sPartDirectory() == typed);
                BREVON_FUZZ_CHECK(view.closed);
                fakes::FakeFullPaths paths;
                (void)IsPartDocumentContained(typed, L"P100", paths);
                BREVON_FUZZ_CHECK(PathAsShown(PartDocumentPath(typed, L"P100")).size() <=
                                  kLongestPathShown + 1);
                open = false;
                break;
            }
            case 4:
                open = Survives([&] { form.CancelButton_Click(); });
                BREVON_FUZZ_CHECK(view.closed && store.saved.empty());
                BREVON_FUZZ_CHECK(mRegistryStuff::sPartDirectory() == before);
                open = false;
                break;
            default:  // the text box shows the list's folder
                open = Survives([&] { form.Dir1_Change(); });
                BREVON_FUZZ_CHECK(view.text == view.directory);
                break;
        }
        BREVON_FUZZ_CHECK(view.depth == 0);
    }
    return 0;
}

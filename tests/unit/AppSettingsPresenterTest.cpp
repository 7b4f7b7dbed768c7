#include <gtest/gtest.h>

#include <cwctype>
#include <functional>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "lookup/mRegistryStuff.h"
#include "core/Failure.h"
#include "platform/SettingsStore.h"
#include "settings/AppSettingsView.h"
#include "settings/frmAppSettings.h"

namespace brevon {
namespace {

constexpr Status kNotReady = static_cast<Status>(0x80070015u);  // no medium in the drive
constexpr Status kAccessDenied = static_cast<Status>(0x80070005u);

// Drives as a drive list box shows them ("C:"), a directory list that can be told which
// drives it cannot reach, and the events the real controls raise when what they show changes.
class FakeView final : public AppSettingsView {
  public:
    frmAppSettings* presenter = nullptr;
    bool raisesEvents = true;
    std::wstring drive = L"Z:";
    std::wstring directory = L"Z:\\work";
    std::wstring text;
    std::set<wchar_t> unreachable;
    std::function<void()> failUnreachable = [] { Fail(kNotReady); };
    std::function<void()> failSetDrive;  // when set, SetDrive fails with it
    std::vector<std::wstring> calls;
    bool closed = false;

    void SetDrive(const std::wstring& to) override {
        calls.push_back(L"SetDrive(" + to + L")");
        if (failSetDrive) failSetDrive();
        if (to.size() < 2 || to[1] != L':') return;
        const std::wstring shown = {static_cast<wchar_t>(std::towupper(to[0])), L':'};
        if (shown == drive) return;
        drive = shown;
        if (raisesEvents) presenter->drive1_Change();
    }
    std::wstring Drive() const override { return drive; }

    void SetDirectoryPath(const std::wstring& path) override {
        calls.push_back(L"SetDirectoryPath(" + path + L")");
        if (!path.empty() && unreachable.count(path[0])) failUnreachable();
        // A bare drive means its root here.
        const std::wstring full = path.size() == 2 ? path + L"\\" : path;
        if (full == directory) return;
        directory = full;
        if (raisesEvents) presenter->Dir1_Change();
    }
    std::wstring DirectoryPath() const override { return directory; }

    void SetPathText(const std::wstring& value) override {
        calls.push_back(L"SetPathText(" + value + L")");
        text = value;
    }
    std::wstring PathText() const override { return text; }

    void Close() override {
        calls.push_back(L"Close()");
        closed = true;
    }
};

class FakeStore final : public SettingsStore {
  public:
    std::vector<std::wstring> saves;
    Status failSave = kOk;

    std::wstring GetSetting(const std::wstring&, const std::wstring&, const std::wstring&,
                            const std::wstring& defaultValue) override {
        return defaultValue;
    }
    void SaveSetting(const std::wstring& appName, const std::wstring& section,
                     const std::wstring& key, const std::wstring& value) override {
        Check(failSave);
        saves.push_back(appName + L"|" + section + L"|" + key + L"|" + value);
    }
};

class AppSettingsPresenter : public ::testing::Test {
  protected:
    void SetUp() override {
        view.presenter = &form;
        mRegistryStuff::sPartDirectory() = L"D:\\Before\\";
    }
    void TearDown() override { mRegistryStuff::sPartDirectory().clear(); }

    FakeView view;
    FakeStore store;
    std::wstring moduleFolder = L"Z:\\work\\addin";
    frmAppSettings form{view, store, moduleFolder};
};

using Calls = std::vector<std::wstring>;

TEST_F(AppSettingsPresenter, LoadSelectsTheModuleFoldersTextUpToItsFirstBackslashOnly) {
    const struct {
        std::wstring folder;
        std::wstring drive;
    } cases[] = {
        {L"C:\\Program Files\\Brevon", L"C:\\"},
        {L"d:\\", L"d:\\"},
        {L"\\\\server\\share\\addin", L"\\"},
        {L"addin", L""},
        {L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.folder));
        FakeView quiet;
        quiet.raisesEvents = false;
        frmAppSettings loaded(quiet, store, c.folder);
        loaded.Form_Load();
        EXPECT_EQ(quiet.calls, Calls{L"SetDrive(" + c.drive + L")"});
        EXPECT_EQ(quiet.text, L"");
    }
}

TEST_F(AppSettingsPresenter, LoadOnAnotherDriveMovesTheListThereAndCopiesItsPath) {
    FakeView other;
    frmAppSettings loaded(other, store, L"C:\\Program Files\\Brevon");
    other.presenter = &loaded;
    loaded.Form_Load();
    EXPECT_EQ(other.calls,
              (Calls{L"SetDrive(C:\\)", L"SetDirectoryPath(C:)", L"SetPathText(C:\\)"}));
    EXPECT_EQ(other.directory, L"C:\\");
    EXPECT_EQ(other.text, L"C:\\");
    EXPECT_FALSE(other.closed);
}

TEST_F(AppSettingsPresenter, DriveChangeMovesTheListToTheSelectedDrive) {
    view.drive = L"D:";
    form.drive1_Change();
    EXPECT_EQ(view.calls, (Calls{L"SetDirectoryPath(D:)", L"SetPathText(D:\\)"}));
}

TEST_F(AppSettingsPresenter, UnreachableDriveSetsTheSelectorBackToTheListsDriveAndNothingElse) {
    const struct {
        const char* what;
        std::function<void()> fail;
    } cases[] = {
        {"status", [] { Fail(kNotReady); }},
        {"other exception", [] { throw std::runtime_error("device unavailable"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view.calls.clear();
        view.drive = L"X:";
        view.directory = L"C:\\Ruza\\Parts";
        view.text = L"typed";
        view.unreachable = {L'X'};
        view.failUnreachable = c.fail;

        EXPECT_NO_THROW(form.drive1_Change());
        // Putting the selector back raises one more change, which must not move the list.
        EXPECT_EQ(view.calls, (Calls{L"SetDirectoryPath(X:)", L"SetDrive(C:\\)"}));
        EXPECT_EQ(view.drive, L"C:");
        EXPECT_EQ(view.directory, L"C:\\Ruza\\Parts");
        EXPECT_EQ(view.text, L"typed");
    }
}

TEST_F(AppSettingsPresenter, RunningOutOfMemoryOnADriveChangeIsNotTakenForAnUnreachableDrive) {
    view.drive = L"X:";
    view.unreachable = {L'X'};
    view.failUnreachable = [] { throw std::bad_alloc(); };
    EXPECT_THROW(form.drive1_Change(), std::bad_alloc);
    EXPECT_EQ(view.calls, (Calls{L"SetDirectoryPath(X:)"}));
}

TEST_F(AppSettingsPresenter, FailureWhileSettingTheSelectorBackIsNotCaught) {
    view.drive = L"X:";
    view.unreachable = {L'X'};
    view.failSetDrive = [] { Fail(kAccessDenied); };
    try {
        form.drive1_Change();
        ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.status(), kAccessDenied);
    }

    // The next change is handled in full again.
    view.failSetDrive = nullptr;
    view.calls.clear();
    view.drive = L"D:";
    form.drive1_Change();
    EXPECT_EQ(view.calls, (Calls{L"SetDirectoryPath(D:)", L"SetPathText(D:\\)"}));
}

TEST_F(AppSettingsPresenter, DirectoryChangeReplacesTheTextWithTheListsPath) {
    view.text = L"typed";
    view.directory = L"C:\\Ruza\\Parts";
    form.Dir1_Change();
    EXPECT_EQ(view.text, L"C:\\Ruza\\Parts");
}

TEST_F(AppSettingsPresenter, OkStoresTheTextExactlyAsItStandsThenCloses) {
    const std::wstring texts[] = {
        L"D:\\Typed By Hand", L"", L"C:\\Ruza\\Parts\\", L" not a folder?* ", L"C:\\",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        store.saves.clear();
        view.calls.clear();
        view.text = text;
        form.OKButton_Click();
        EXPECT_EQ(store.saves, Calls{L"DI4300BrevonAddIn|General|PartDirectory|" + text});
        EXPECT_EQ(mRegistryStuff::sPartDirectory(), text);
        EXPECT_EQ(view.calls, Calls{L"Close()"});
    }
}

TEST_F(AppSettingsPresenter, OkWhoseSaveFailsChangesNothingAndStaysOpen) {
    store.failSave = kAccessDenied;
    view.text = L"D:\\New";
    try {
        form.OKButton_Click();
        ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.status(), kAccessDenied);
    }
    EXPECT_EQ(mRegistryStuff::sPartDirectory(), L"D:\\Before\\");
    EXPECT_FALSE(view.closed);
}

TEST_F(AppSettingsPresenter, CancelOnlyCloses) {
    view.text = L"D:\\New";
    form.CancelButton_Click();
    EXPECT_TRUE(store.saves.empty());
    EXPECT_EQ(mRegistryStuff::sPartDirectory(), L"D:\\Before\\");
    EXPECT_EQ(view.calls, Calls{L"Close()"});
}

}  // namespace
}  // namespace brevon

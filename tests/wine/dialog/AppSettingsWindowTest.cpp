// The part-directory dialog under Wine with a display, driven through its real controls.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/Failure.h"
#include "lookup/mRegistryStuff.h"
#include "platform/SettingsStore.h"
#include "platform/win32/VbSettingsStore.h"
#include "settings/win32/AppSettingsWindow.h"
#include "settings/win32/Win32AppSettingsDialog.h"
#include "tests/wine/support/DialogDriver.h"
#include "tests/wine/support/Handles.h"
#include "tests/wine/support/StatusAssertions.h"
#include "tests/wine/support/StoredPartDirectory.h"

namespace brevon {
namespace {

using testing::DialogDriver;
using testing::DialogHandle;
using namespace win32;

using testing::kSettingsApplicationKey;
using testing::StoredPartDirectory;

constexpr Status kAccessDenied = static_cast<Status>(0x80070005u);

// A store that cannot be written, for a failure inside OK.
class UnwritableStore final : public SettingsStore {
  public:
    std::wstring GetSetting(const std::wstring&, const std::wstring&, const std::wstring&,
                            const std::wstring& fallback) override {
        return fallback;
    }
    void SaveSetting(const std::wstring&, const std::wstring&, const std::wstring&,
                     const std::wstring&) override {
        Fail(kAccessDenied);
    }
};

std::wstring CurrentFolder() {
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    return folder;
}

bool ClassRegistered() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    return GetClassInfoExW(GetModuleHandleW(nullptr), kAppSettingsWindowClass, &windowClass);
}

int IndexOf(const std::vector<std::wstring>& items, const std::wstring& item) {
    const auto found = std::find(items.begin(), items.end(), item);
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

class AppSettingsDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsApplicationKey);
        mRegistryStuff::sPartDirectory() = L"C:\\Before\\";
    }

    // One showing, with the module in `moduleFolder` (by default on the drive where the
    // process stands, so that loading the dialog changes no drive).
    std::string Show(DialogDriver::Script script,
                     const std::wstring& moduleFolder = CurrentFolder()) {
        Win32AppSettingsDialog dialog(store, moduleFolder, GetModuleHandleW(nullptr));
        DialogDriver driver(std::move(script));
        dialog.ShowModal();
        const std::string problems = driver.Finish();
        EXPECT_FALSE(IsWindow(driver.Window())) << "the window outlived ShowModal";
        EXPECT_FALSE(ClassRegistered()) << "the window class outlived ShowModal";
        return problems;
    }

    VbSettingsStore store;
};

struct Expected {
    int id;
    const wchar_t* windowClass;
    const wchar_t* text;           // nullptr: not looked at
    int left, top, width, height;  // twips
    int size;                      // hundredths of a point
    LONG weight;
    bool takesFocus;
};

TEST_F(AppSettingsDialog, WindowAndControlsAreAsLaidOut) {
    const Expected expected[] = {
        {kOKButton, L"Button", L"OK", 4680, 120, 1215, 375, 825, FW_BOLD, true},
        {kCancelButton, L"Button", L"Cancel", 4680, 600, 1215, 375, 825, FW_BOLD, true},
        {kLabel1, L"Static", L"Part Folder Path", 180, 2220, 1695, 240, 975, FW_BOLD, false},
        {kTxtPartPath, L"Edit", L"", 180, 2520, 5655, 435, 825, FW_NORMAL, true},
        {kDrive1, L"ComboBox", nullptr, 120, 240, 1635, 315, 825, FW_NORMAL, true},
        {kDir1, L"ListBox", L"", 1920, 240, 2595, 1890, 825, FW_NORMAL, true},
        {kLabel2, L"Static", L"Drive", 120, 60, 465, 195, 825, FW_BOLD, false},
        {kLabel3, L"Static", L"Directory", 1920, 60, 780, 195, 825, FW_BOLD, false},
    };
    struct Seen {
        std::wstring windowClass, text, face;
        RECT rect{};
        LOGFONTW font{};
        LONG_PTR style = 0;
    };
    std::wstring caption;
    LONG_PTR style = 0, exStyle = 0;
    HWND owner = reinterpret_cast<HWND>(1);
    RECT client{};
    std::vector<Seen> seen;
    std::vector<HWND> order;
    int drivesListed = 0;
    LRESULT defaultId = -1;

    const std::string problems = Show([&](DialogHandle& dialog) {
        HWND window = dialog.Window();
        wchar_t text[256] = {};
        GetWindowTextW(window, text, 256);
        caption = text;
        style = GetWindowLongPtrW(window, GWL_STYLE);
        exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
        owner = GetWindow(window, GW_OWNER);
        GetClientRect(window, &client);
        for (const auto& control : expected) {
            Seen one;
            HWND item = dialog.Item(control.id);
            wchar_t name[64] = {};
            GetClassNameW(item, name, 64);
            one.windowClass = name;
            one.text = dialog.Text(control.id);
            GetWindowRect(item, &one.rect);
            MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&one.rect), 2);
            auto font = reinterpret_cast<HFONT>(SendMessageW(item, WM_GETFONT, 0, 0));
            GetObjectW(font, sizeof one.font, &one.font);
            one.style = GetWindowLongPtrW(item, GWL_STYLE);
            seen.push_back(one);
        }
        for (HWND child = GetWindow(window, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            order.push_back(child);
        }
        drivesListed = static_cast<int>(SendMessageW(dialog.Item(kDrive1), CB_GETCOUNT, 0, 0));
        defaultId = SendMessageW(window, DM_GETDEFID, 0, 0);
        dialog.Close();
    });
    EXPECT_EQ(problems, "");

    const testing::UniqueScreenDc screen(GetDC(nullptr));
    const int dpiX = GetDeviceCaps(screen.Get(), LOGPIXELSX);
    const int dpiY = GetDeviceCaps(screen.Get(), LOGPIXELSY);
    const auto x = [&](int twips) { return MulDiv(twips, dpiX, 1440); };
    const auto y = [&](int twips) { return MulDiv(twips, dpiY, 1440); };

    EXPECT_EQ(caption, L"Brevon Parts Directory");
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_CHILD), 0);
    EXPECT_TRUE(exStyle & WS_EX_DLGMODALFRAME);
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(client.right - client.left, x(6030));
    EXPECT_EQ(client.bottom - client.top, y(3195));
    EXPECT_EQ(drivesListed, std::popcount(static_cast<unsigned>(GetLogicalDrives())));
    EXPECT_NE(HIWORD(defaultId), DC_HASDEFID) << "neither button is the default button";

    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const auto& want = expected[i];
        const auto& got = seen[i];
        SCOPED_TRACE(::testing::PrintToString(std::wstring(want.windowClass)) + " " +
                     std::to_string(want.id));
        EXPECT_EQ(got.windowClass, want.windowClass);
        if (want.text) {
            EXPECT_EQ(got.text, want.text);
        }
        EXPECT_EQ(got.rect.left, x(want.left));
        EXPECT_EQ(got.rect.top, y(want.top));
        EXPECT_EQ(got.rect.right - got.rect.left, x(want.width));
        EXPECT_EQ(got.rect.bottom - got.rect.top, y(want.height));
        EXPECT_EQ(std::wstring(got.font.lfFaceName), L"MS Sans Serif");
        EXPECT_EQ(got.font.lfHeight, -MulDiv(want.size, dpiY, 7200));
        EXPECT_EQ(got.font.lfWeight, want.weight);
        EXPECT_EQ(got.font.lfCharSet, 0);
        EXPECT_FALSE(got.font.lfItalic || got.font.lfUnderline || got.font.lfStrikeOut);
        EXPECT_EQ((got.style & WS_TABSTOP) != 0, want.takesFocus);
        // Push buttons: which one looks default follows the focus (see the keyboard tests).
        if (want.id == kOKButton || want.id == kCancelButton) {
            EXPECT_EQ(got.style & BS_TYPEMASK & ~BS_DEFPUSHBUTTON, BS_PUSHBUTTON);
        }
        if (want.id == kDrive1) {
            EXPECT_EQ(got.style & 3, CBS_DROPDOWNLIST);
        }
    }
}

TEST_F(AppSettingsDialog, TabGoesOkCancelTextDriveDirectoryAndRound) {
    std::vector<int> focus;
    const std::string problems = Show([&](DialogHandle& dialog) {
        focus.push_back(GetDlgCtrlID(dialog.Focus()));
        for (int i = 0; i < 5; ++i) {
            dialog.PostKey(dialog.Focus(), VK_TAB);
            dialog.Settle();
            focus.push_back(GetDlgCtrlID(dialog.Focus()));
        }
        dialog.Close();
    });
    EXPECT_EQ(problems, "");
    EXPECT_EQ(focus, (std::vector<int>{kOKButton, kCancelButton, kTxtPartPath, kDrive1, kDir1,
                                       kOKButton}));
}

TEST_F(AppSettingsDialog, OkStoresTheTextExactlyAsItStands) {
    const struct {
        const char* what;
        std::optional<std::wstring> typed;  // nothing: left as the dialog opened
        std::wstring stored;
    } cases[] = {
        {"typed by hand", L"D:\\Typed By Hand", L"D:\\Typed By Hand"},
        {"trailing backslash", L"C:\\Ruza\\Parts\\", L"C:\\Ruza\\Parts\\"},
        {"no folder at all", L" ?*<> ", L" ?*<> "},
        {"emptied", L"", L""},
        {"as it opened: empty", std::nullopt, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsApplicationKey);
        mRegistryStuff::sPartDirectory() = L"C:\\Before\\";
        std::wstring opened = L"<not read>";
        const std::string problems = Show([&](DialogHandle& dialog) {
            opened = dialog.Text(kTxtPartPath);
            if (c.typed) dialog.SetText(kTxtPartPath, *c.typed);
            dialog.Click(kOKButton);
        });
        EXPECT_EQ(problems, "");
        EXPECT_EQ(opened, L"");
        EXPECT_EQ(StoredPartDirectory(), c.stored);
        EXPECT_EQ(mRegistryStuff::sPartDirectory(), c.stored);
    }
}

TEST_F(AppSettingsDialog, CancelAndTheCloseBoxStoreNothingAndTheNextShowingStartsEmpty) {
    const struct {
        const char* what;
        void (*close)(DialogHandle&);
    } cases[] = {
        {"Cancel", [](DialogHandle& dialog) { dialog.Click(kCancelButton); }},
        {"close box", [](DialogHandle& dialog) { dialog.Close(); }},
    };
    store.SaveSetting(L"DI4300BrevonAddIn", L"General", L"PartDirectory", L"C:\\Kept\\");
    mRegistryStuff::sPartDirectory() = L"C:\\Kept\\";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring opened = L"<not read>";
        const std::string problems = Show([&](DialogHandle& dialog) {
            opened = dialog.Text(kTxtPartPath);
            dialog.SetText(kTxtPartPath, L"D:\\Other");
            c.close(dialog);
        });
        EXPECT_EQ(problems, "");
        EXPECT_EQ(opened, L"");
        EXPECT_EQ(StoredPartDirectory(), L"C:\\Kept\\");
        EXPECT_EQ(mRegistryStuff::sPartDirectory(), L"C:\\Kept\\");
    }
}

// Keys as the user presses them, each to the control that has the focus at that moment. Enter
// and Space press a button that has the focus, as in every dialog; neither button is the
// default or the cancel button, so Enter elsewhere and Escape anywhere press nothing.
struct KeyCase {
    const char* what;
    std::vector<UINT> keys;
    bool closes;
    std::optional<std::wstring> stored;
};

TEST_F(AppSettingsDialog, KeysPressOnlyTheFocusedButton) {
    const KeyCase cases[] = {
        {"Enter on OK", {VK_RETURN}, true, L"D:\\Typed"},
        {"Space on OK", {VK_SPACE}, true, L"D:\\Typed"},
        {"Enter on Cancel", {VK_TAB, VK_RETURN}, true, std::nullopt},
        {"Space on Cancel", {VK_TAB, VK_SPACE}, true, std::nullopt},
        {"Escape on OK", {VK_ESCAPE}, false, std::nullopt},
        {"Escape on Cancel", {VK_TAB, VK_ESCAPE}, false, std::nullopt},
        {"Enter in the text box", {VK_TAB, VK_TAB, VK_RETURN}, false, std::nullopt},
        {"Escape in the text box", {VK_TAB, VK_TAB, VK_ESCAPE}, false, std::nullopt},
        {"Enter in the drive selector", {VK_TAB, VK_TAB, VK_TAB, VK_RETURN}, false, std::nullopt},
        {"Escape in the drive selector", {VK_TAB, VK_TAB, VK_TAB, VK_ESCAPE}, false, std::nullopt},
        {"Enter in the directory list",
         {VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_RETURN},
         false,
         std::nullopt},
        {"Escape in the directory list",
         {VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_ESCAPE},
         false,
         std::nullopt},
        {"Enter on OK reached round by Tab",
         {VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_RETURN},
         true,
         L"D:\\Typed"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        RegDeleteTreeW(HKEY_CURRENT_USER, testing::kSettingsSectionKey);
        mRegistryStuff::sPartDirectory() = L"C:\\Before\\";
        bool openAfterKeys = false;
        std::wstring textAfterKeys;
        const std::string problems = Show([&](DialogHandle& dialog) {
            dialog.SetText(kTxtPartPath, L"D:\\Typed");
            for (const UINT key : c.keys) {
                dialog.PostKey(dialog.Focus(), key);
                dialog.Settle();
            }
            openAfterKeys = dialog.IsOpen() && IsWindowVisible(dialog.Window());
            if (openAfterKeys) {
                textAfterKeys = dialog.Text(kTxtPartPath);
                dialog.Close();
            }
        });
        EXPECT_EQ(problems, "");
        EXPECT_EQ(openAfterKeys, !c.closes);
        if (!c.closes) {
            EXPECT_EQ(textAfterKeys, L"D:\\Typed");
        }
        EXPECT_EQ(StoredPartDirectory(), c.stored);
        EXPECT_EQ(mRegistryStuff::sPartDirectory(), c.stored.value_or(L"C:\\Before\\"));
    }
}

// Whether the button has drawn the default push button's dark outer frame. Read from its own
// drawing, not from the screen, which shows it only once the platform has passed it on.
bool FramedAsDefault(HWND button) {
    UpdateWindow(button);  // any drawing still due, done by the dialog's thread
    RECT rect{};
    GetClientRect(button, &rect);
    HDC dc = GetDC(button);
    const COLORREF edge = GetPixel(dc, rect.left, (rect.top + rect.bottom) / 2);
    ReleaseDC(button, dc);
    return edge == GetSysColor(COLOR_WINDOWFRAME);
}

TEST_F(AppSettingsDialog, TheFocusedButtonLooksAndActsAsTheDefaultOneWhileItHasTheFocus) {
    struct Look {
        int focus;
        LONG_PTR ok, cancel;  // BS_DEFPUSHBUTTON or BS_PUSHBUTTON
        bool okFramed, cancelFramed;
        bool operator==(const Look&) const = default;
    };
    const auto describe = [](const Look& look) {
        const auto type = [](LONG_PTR style) {
            return style == BS_DEFPUSHBUTTON ? "default" : "plain";
        };
        return "focus " + std::to_string(look.focus) + ", OK " + type(look.ok) +
               (look.okFramed ? " framed" : "") + ", Cancel " + type(look.cancel) +
               (look.cancelFramed ? " framed" : "");
    };
    const Look on_ok = {kOKButton, BS_DEFPUSHBUTTON, BS_PUSHBUTTON, true, false};
    const Look on_cancel = {kCancelButton, BS_PUSHBUTTON, BS_DEFPUSHBUTTON, false, true};
    const Look in_text = {kTxtPartPath, BS_PUSHBUTTON, BS_PUSHBUTTON, false, false};
    std::vector<Look> looks;
    const std::string problems = Show([&](DialogHandle& dialog) {
        // Each look once it is the expected one, or as it is after 2 s: the platform may still
        // repaint for a moment what the display exposed, erasing before it draws.
        const auto record = [&](const Look& expected) {
            dialog.Settle();
            const auto type = [&](int id) {
                return GetWindowLongPtrW(dialog.Item(id), GWL_STYLE) & BS_TYPEMASK;
            };
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            Look look{};
            for (;;) {
                look = {GetDlgCtrlID(dialog.Focus()), type(kOKButton), type(kCancelButton),
                        FramedAsDefault(dialog.Item(kOKButton)),
                        FramedAsDefault(dialog.Item(kCancelButton))};
                if (look == expected || std::chrono::steady_clock::now() > end) break;
                Sleep(10);
            }
            looks.push_back(look);
        };
        record(on_ok);  // as it opens: OK has the focus
        dialog.PostKey(dialog.Focus(), VK_TAB);
        record(on_cancel);
        dialog.PostKey(dialog.Focus(), VK_TAB);
        record(in_text);
        // Tab round to OK, then a click into the text box: the mouse moves the focus too.
        for (int i = 0; i < 3; ++i) dialog.PostKey(dialog.Focus(), VK_TAB);
        record(on_ok);
        HWND edit = dialog.Item(kTxtPartPath);
        PostMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        PostMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        record(in_text);
        dialog.Close();
    });
    EXPECT_EQ(problems, "");
    ASSERT_EQ(looks.size(), 5u);
    EXPECT_TRUE(looks[0] == on_ok) << "as it opens: " << describe(looks[0]);
    EXPECT_TRUE(looks[1] == on_cancel) << "after Tab: " << describe(looks[1]);
    EXPECT_TRUE(looks[2] == in_text) << "in the text box: " << describe(looks[2]);
    EXPECT_TRUE(looks[3] == on_ok) << "round to OK: " << describe(looks[3]);
    EXPECT_TRUE(looks[4] == in_text) << "clicked into the text box: " << describe(looks[4]);
}

// A folder tree on C: to walk through: C:\brevon-dialog-test\{alpha, Beta, gamma}.
class AppSettingsDialogOnC : public AppSettingsDialog {
  protected:
    static void SetUpTestSuite() {
        for (const wchar_t* folder :
             {L"C:\\brevon-dialog-test", L"C:\\brevon-dialog-test\\gamma",
              L"C:\\brevon-dialog-test\\Beta", L"C:\\brevon-dialog-test\\alpha"}) {
            CreateDirectoryW(folder, nullptr);
        }
    }
};

TEST_F(AppSettingsDialogOnC, DirectoryListOpensFoldersAndCopiesTheirPath) {
    struct Step {
        std::wstring text, drive;
        std::vector<std::wstring> items;
        int selection = -2;
    };
    std::vector<Step> steps;
    const auto record = [&](DialogHandle& dialog) {
        dialog.Settle();
        steps.push_back({dialog.Text(kTxtPartPath), dialog.ComboText(kDrive1),
                         dialog.ListItems(kDir1), dialog.ListSelection(kDir1)});
    };
    const std::string problems = Show([&](DialogHandle& dialog) {
        dialog.PostChar(kDrive1, L'c');  // picks drive C: as typing in the selector does
        record(dialog);
        dialog.DoubleClickListItem(kDir1, IndexOf(steps.back().items, L"brevon-dialog-test"));
        record(dialog);
        SendMessageW(dialog.Item(kDir1), LB_SETCURSEL, 3, 0);  // Beta
        dialog.PostKey(kDir1, VK_RETURN);
        record(dialog);
        dialog.DoubleClickListItem(kDir1, 1);  // back up to brevon-dialog-test
        record(dialog);
        dialog.Click(kOKButton);
    });
    EXPECT_EQ(problems, "");
    ASSERT_EQ(steps.size(), 4u);

    // A drive of its own means its current directory: the root, since the process stands
    // on another drive.
    EXPECT_EQ(steps[0].text, L"C:\\");
    EXPECT_EQ(steps[0].drive.substr(0, 2), L"c:");
    ASSERT_FALSE(steps[0].items.empty());
    EXPECT_EQ(steps[0].items[0], L"C:\\");
    EXPECT_EQ(steps[0].selection, 0);
    EXPECT_NE(IndexOf(steps[0].items, L"brevon-dialog-test"), -1);

    EXPECT_EQ(steps[1].text, L"C:\\brevon-dialog-test");
    EXPECT_EQ(steps[1].items, (std::vector<std::wstring>{L"C:\\", L"brevon-dialog-test", L"alpha",
                                                         L"Beta", L"gamma"}));
    EXPECT_EQ(steps[1].selection, 1);

    EXPECT_EQ(steps[2].text, L"C:\\brevon-dialog-test\\Beta");
    EXPECT_EQ(steps[2].items, (std::vector<std::wstring>{L"C:\\", L"brevon-dialog-test", L"Beta"}));
    EXPECT_EQ(steps[2].selection, 2);

    EXPECT_EQ(steps[3].text, L"C:\\brevon-dialog-test");
    EXPECT_EQ(StoredPartDirectory(), L"C:\\brevon-dialog-test");
    EXPECT_EQ(mRegistryStuff::sPartDirectory(), L"C:\\brevon-dialog-test");
}

TEST_F(AppSettingsDialogOnC, OpensOnTheModulesDriveWhenItIsAnotherOne) {
    std::wstring text, drive, firstItem;
    const std::string problems = Show(
        [&](DialogHandle& dialog) {
            text = dialog.Text(kTxtPartPath);
            drive = dialog.ComboText(kDrive1);
            const auto items = dialog.ListItems(kDir1);
            if (!items.empty()) firstItem = items[0];
            dialog.Click(kCancelButton);
        },
        L"C:\\Program Files\\Brevon");
    EXPECT_EQ(problems, "");
    EXPECT_EQ(text, L"C:\\");
    EXPECT_EQ(drive.substr(0, 2), L"c:");
    EXPECT_EQ(firstItem, L"C:\\");
}

// Wine's mount manager takes new drives while running, as its configuration tool adds them.
// Its own extension, declared as Wine's ddk/mountmgr.h does.
struct WineUnixDrive {
    ULONG size;
    ULONG type;
    ULONG fs_type;
    DWORD serial;
    ULONGLONG unix_dev;
    WCHAR letter;
    USHORT mount_point_offset;
    USHORT device_offset;
    USHORT label_offset;
};
constexpr DWORD kDefineUnixDrive =
    CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

// A CD drive without a disc: a drive letter whose folder is missing.
class AppSettingsDialogWithEmptyDrive : public AppSettingsDialog {
  protected:
    static void SetUpTestSuite() {
        const DWORD drives = GetLogicalDrives();
        for (wchar_t letter = L'Y'; letter > L'D'; --letter) {
            if (!(drives & (1u << (letter - L'A')))) {
                emptyDrive = letter;
                break;
            }
        }
        const testing::UniqueFile manager(
            CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!manager) return;
        constexpr char kMissingFolder[] = "/nonexistent/brevon-no-medium";
        std::vector<char> request(sizeof(WineUnixDrive) + sizeof kMissingFolder);
        WineUnixDrive drive{};
        drive.size = static_cast<ULONG>(request.size());
        drive.type = DRIVE_CDROM;
        drive.letter = static_cast<WCHAR>(emptyDrive - L'A' + L'a');
        drive.mount_point_offset = sizeof(WineUnixDrive);
        std::memcpy(request.data(), &drive, sizeof drive);
        std::memcpy(request.data() + sizeof drive, kMissingFolder, sizeof kMissingFolder);
        DWORD returned = 0;
        DeviceIoControl(manager.Get(), kDefineUnixDrive, request.data(),
                        static_cast<DWORD>(request.size()), nullptr, 0, &returned, nullptr);
    }
    static inline wchar_t emptyDrive = L'\0';
};

TEST_F(AppSettingsDialogWithEmptyDrive, PickingItSetsTheSelectorBackWithoutAMessage) {
    ASSERT_TRUE(GetLogicalDrives() & (1u << (emptyDrive - L'A'))) << "no drive was made";
    const wchar_t letter = static_cast<wchar_t>(emptyDrive - L'A' + L'a');
    std::wstring driveBefore, driveAfter, textAfter;
    std::vector<std::wstring> itemsBefore, itemsAfter, boxes;
    LRESULT listed = CB_ERR;
    const std::string problems = Show([&](DialogHandle& dialog) {
        driveBefore = dialog.ComboText(kDrive1);
        itemsBefore = dialog.ListItems(kDir1);
        const wchar_t prefix[] = {letter, L':', L'\0'};
        listed = SendMessageW(dialog.Item(kDrive1), CB_FINDSTRING, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(prefix));
        dialog.PostChar(kDrive1, letter);
        dialog.Settle();
        Sleep(300);  // a box would take a moment to show
        boxes = dialog.AnswerBoxes();
        driveAfter = dialog.ComboText(kDrive1);
        itemsAfter = dialog.ListItems(kDir1);
        textAfter = dialog.Text(kTxtPartPath);
        dialog.Click(kCancelButton);
    });
    EXPECT_EQ(problems, "");
    EXPECT_NE(listed, CB_ERR) << "the selector does not offer the drive";
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(driveAfter, driveBefore);
    EXPECT_EQ(itemsAfter, itemsBefore);
    EXPECT_EQ(textAfter, L"");
}

TEST_F(AppSettingsDialog, FailureInsideAnEventClosesTheDialogAndShowModalRethrowsIt) {
    UnwritableStore unwritable;
    Win32AppSettingsDialog dialog(unwritable, CurrentFolder(), GetModuleHandleW(nullptr));
    DialogDriver driver([](DialogHandle& handle) {
        handle.SetText(kTxtPartPath, L"D:\\New");
        handle.Click(kOKButton);
    });
    try {
        dialog.ShowModal();
        ADD_FAILURE() << "ShowModal returned";
    } catch (const Failure& failure) {
        EXPECT_HR(kAccessDenied, failure.status());
        EXPECT_FALSE(IsWindow(driver.Window())) << "thrown while the window was still there";
    }
    EXPECT_EQ(driver.Finish(), "");
    EXPECT_EQ(mRegistryStuff::sPartDirectory(), L"C:\\Before\\");
    EXPECT_FALSE(ClassRegistered());
}

TEST_F(AppSettingsDialog, LoadOnADriveTheMachineLacksFailsBeforeAnythingShows) {
    const DWORD drives = GetLogicalDrives();
    wchar_t missing = L'Q';
    while (drives & (1u << (missing - L'A'))) ++missing;
    Win32AppSettingsDialog dialog(store, std::wstring{missing, L':', L'\\', L'B'},
                                  GetModuleHandleW(nullptr));
    try {
        dialog.ShowModal();
        ADD_FAILURE() << "ShowModal returned";
    } catch (const Failure& failure) {
        EXPECT_HR(HRESULT_FROM_WIN32(ERROR_INVALID_DRIVE), failure.status());
    }
    EXPECT_EQ(FindWindowW(kAppSettingsWindowClass, nullptr), nullptr);
    EXPECT_FALSE(ClassRegistered());
}

TEST_F(AppSettingsDialog, QuitMessageClosesItStoringNothingAndIsPostedAgain) {
    const std::string problems = Show([](DialogHandle& dialog) {
        dialog.SetText(kTxtPartPath, L"D:\\New");
        PostThreadMessageW(dialog.Thread(), WM_QUIT, 7, 0);
    });
    MSG quit{};
    const bool reposted = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    EXPECT_EQ(problems, "");
    EXPECT_TRUE(reposted);
    EXPECT_EQ(quit.wParam, 7u);
    EXPECT_EQ(StoredPartDirectory(), std::nullopt);
    EXPECT_EQ(mRegistryStuff::sPartDirectory(), L"C:\\Before\\");
}

}  // namespace
}  // namespace brevon

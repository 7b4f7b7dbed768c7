#include <windows.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Under Xvfb no window manager answers, and Wine's X11 driver would wait for one at every
    // closing window. It reads this once, before the first window: so first thing here.
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        static constexpr wchar_t kNo[] = L"N";
        RegSetValueExW(key, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(kNo), sizeof kNo);
        RegCloseKey(key);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

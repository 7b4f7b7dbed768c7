#include "platform/win32/Win32Registry.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/RegistryStringBytes.h"
#include "platform/win32/CodePageText.h"
#include "platform/win32/RegistryValueRead.h"
#include "platform/win32/com/Unique.h"
#include "platform/win32/com/Win32Status.h"
#include "platform/win32/com/Wow64.h"

namespace brevon::win32 {

namespace {

// Text in the system code page; nothing for a text that the registry cannot be asked for
// faithfully (an embedded zero, or a character that the code page lacks).
std::optional<std::string> ToCodePage(const std::wstring& text) {
    if (text.find(L'\0') != std::wstring::npos) return std::nullopt;
    if (text.empty()) return std::string();
    // UTF-8 has every character, and refuses the "default character used" question.
    const bool utf8 = GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* const lossy = utf8 ? nullptr : &usedDefault;
    const int length = static_cast<int>(text.size());
    const int size =
        WideCharToMultiByte(CP_ACP, flags, text.data(), length, nullptr, 0, nullptr, lossy);
    if (size <= 0 || usedDefault) return std::nullopt;
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, flags, text.data(), length, result.data(), size, nullptr, nullptr);
    return result;
}

class Win32RegistryKey final : public RegistryKey {
  public:
    explicit Win32RegistryKey(UniqueKey key) noexcept : key_(std::move(key)) {}

    std::optional<std::wstring> ReadString(const std::wstring& valueName) override {
        const std::optional<std::string> name = ToCodePage(valueName);
        if (!name) return std::nullopt;
        // The customary first read: 255 blanks, size 255, type 0; a longer value is read
        // whole, with the size it asks for.
        std::vector<char> buffer(255, ' ');
        const RegistryValueRead read =
            ReadRegistryValueInto(buffer, ' ', [&](BYTE* data, DWORD* size, DWORD* type) {
                return RegQueryValueExA(key_.Get(), name->c_str(), nullptr, type, data, size);
            });
        const std::optional<std::string_view> bytes = PlainStringBytes(
            {buffer.data(), buffer.size()}, read.status == ERROR_SUCCESS, read.type, read.size);
        if (!bytes) return std::nullopt;
        return TextOfAnsiBytes(std::string_view(bytes->data(), bytes->size()));
    }

  private:
    UniqueKey key_;
};

}  // namespace

std::unique_ptr<RegistryKey> Win32Registry::OpenLocalMachineKey(const std::wstring& path,
                                                                RegistryView view,
                                                                KeyOpenFailure* failure) {
    // A 32-bit module: its own view is the 32-bit one, and only the other needs asking for.
    static_assert(sizeof(void*) == 4);
    const auto fail = [failure](KeyOpenFailure why) -> std::unique_ptr<RegistryKey> {
        if (failure) *failure = why;
        return nullptr;
    };
    REGSAM access = KEY_READ;
    if (view == RegistryView::Bits64) {
        // On 32-bit Windows the flag would be ignored and open the one view again.
        if (!RunsInThe32BitLayer()) return fail(KeyOpenFailure::NotThere);
        access |= KEY_WOW64_64KEY;
    }
    const std::optional<std::string> name = ToCodePage(path);
    if (!name) return fail(KeyOpenFailure::Refused);
    UniqueKey key;
    const LSTATUS status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, name->c_str(), 0, access, key.Put());
    if (status == ERROR_FILE_NOT_FOUND) return fail(KeyOpenFailure::NotThere);
    if (status != ERROR_SUCCESS || !key) return fail(KeyOpenFailure::Refused);
    return std::make_unique<Win32RegistryKey>(std::move(key));
}

}  // namespace brevon::win32

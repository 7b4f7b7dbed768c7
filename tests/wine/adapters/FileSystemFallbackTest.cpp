// The file-system factory: the scripting object wherever it can be created, our own object
// wherever it cannot, whatever the reason, told once per creation, and asked afresh each time.
// The scripting object is made uncreatable by naming, for a while, a server for its class that
// cannot be loaded.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DebugOutputCapture.h"
#include "platform/win32/ScriptingFileSystem.h"
#include "platform/win32/Win32FileSystem.h"

namespace brevon::win32 {
namespace {

constexpr wchar_t kServerKey[] =
    L"Software\\Classes\\CLSID\\{0D43FE01-F093-11CF-8940-00A0C9054228}\\InprocServer32";

std::wstring ValueOf(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    DWORD size = sizeof value;
    return RegGetValueW(HKEY_LOCAL_MACHINE, kServerKey, name, RRF_RT_REG_SZ, nullptr, value,
                        &size) == ERROR_SUCCESS
               ? value
               : L"";
}

void Register(const std::wstring& server, const std::wstring& model) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kServerKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    for (const auto& [name, value] : {std::pair{static_cast<const wchar_t*>(nullptr), &server},
                                      std::pair{L"ThreadingModel", &model}}) {
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                       static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(key);
}

// While it lives, the class has no in-process server (none given) or names `server` as it;
// then it is registered as before.
class ServerRegistration {
  public:
    explicit ServerRegistration(const std::optional<std::wstring>& server)
        : server_(ValueOf(nullptr)), model_(ValueOf(L"ThreadingModel")) {
        EXPECT_NE(server_, L"") << "the scripting object is not registered at all";
        if (server) {
            Register(*server, model_);
        } else {
            EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, kServerKey), ERROR_SUCCESS);
        }
    }
    ServerRegistration(const ServerRegistration&) = delete;
    ServerRegistration& operator=(const ServerRegistration&) = delete;
    ~ServerRegistration() { Register(server_, model_); }

  private:
    std::wstring server_;
    std::wstring model_;
};

// The module's own reports: the test framework writes its messages there too.
std::vector<std::string> Reports(std::vector<std::string> lines) {
    std::erase_if(lines, [](const std::string& line) {
        return line.rfind("brevon_adapter_tests: ", 0) != 0;
    });
    return lines;
}

std::wstring TempFolder() {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    return temp;
}

bool IsOwnObject(const std::shared_ptr<FileSystem>& fileSystem) {
    return std::dynamic_pointer_cast<Win32FileSystem>(fileSystem) != nullptr;
}

struct Uncreatable {
    const char* what;
    std::optional<std::wstring> server;
    std::string status;
};

TEST(FileSystemFallback, OwnObjectServesWhereverTheScriptingObjectCannotBeCreated) {
    testing::DebugOutputCapture output;
    ASSERT_TRUE(output.Listening());
    const Uncreatable cases[] = {
        {"its class is not registered", std::nullopt, "0x80040154"},
        {"its server cannot be loaded", L"C:\\brevon-missing\\scrrun.dll", "0x80070005"},
    };
    ScriptingFileSystemFactory factory;
    for (const Uncreatable& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::shared_ptr<FileSystem>> made;
        {
            const ServerRegistration registration(c.server);
            made.push_back(factory.Create());
            made.push_back(factory.Create());
        }
        const std::vector<std::string> lines = Reports(output.TakeLines());
        for (const auto& fileSystem : made) {
            EXPECT_TRUE(IsOwnObject(fileSystem));
            EXPECT_TRUE(fileSystem->FolderExists(TempFolder()));
        }
        const std::string report =
            "brevon_adapter_tests: Creating Scripting.FileSystemObject failed with " + c.status +
            ": the add-in's own file-system object serves instead";
        EXPECT_EQ(lines, (std::vector<std::string>{report, report})) << "one line per creation";

        // Registered again: the scripting object, and no report.
        const std::shared_ptr<FileSystem> after = factory.Create();
        EXPECT_FALSE(IsOwnObject(after));
        EXPECT_TRUE(after->FolderExists(TempFolder()));
        EXPECT_EQ(Reports(output.TakeLines()), std::vector<std::string>());
    }
}

}  // namespace
}  // namespace brevon::win32

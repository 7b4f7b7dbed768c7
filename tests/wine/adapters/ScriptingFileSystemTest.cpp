// The real scripting file-system object on files made by the test.
#include "platform/win32/ScriptingFileSystem.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/Failure.h"
#include "tests/wine/support/Handles.h"
#include "tests/wine/support/StatusAssertions.h"

namespace brevon::win32 {
namespace {

using brevon::testing::StatusOf;

constexpr Status kPermissionDenied = static_cast<Status>(0x800A0046u);
constexpr Status kFileNotFound = static_cast<Status>(0x800A0035u);

std::wstring TextInCodePage(const std::string& bytes) {
    std::wstring text(bytes.size(), L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                           text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

class ScriptingFileSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
        folder_ = std::wstring(temp) + L"brevon-fso-" + std::to_wstring(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
        fileSystem_ = ScriptingFileSystemFactory().Create();
        ASSERT_TRUE(fileSystem_);
    }

    void TearDown() override {
        fileSystem_.reset();
        for (const std::wstring& file : made_) {
            SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(file.c_str());
        }
        RemoveDirectoryW(folder_.c_str());
    }

    std::wstring MakeFile(const std::wstring& name, const std::string& bytes) {
        const std::wstring path = folder_ + L"\\" + name;
        {
            const testing::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                                       nullptr));
            EXPECT_TRUE(file);
            DWORD written = 0;
            if (!bytes.empty()) {
                EXPECT_TRUE(WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                      &written, nullptr));
            }
        }
        made_.push_back(path);
        return path;
    }

    static bool Exists(const std::wstring& path) {
        return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    std::wstring folder_;
    std::vector<std::wstring> made_;
    std::shared_ptr<FileSystem> fileSystem_;
};

TEST_F(ScriptingFileSystemTest, TellsWhatExists) {
    const std::wstring file = MakeFile(L"there.txt", "x");
    EXPECT_TRUE(fileSystem_->FileExists(file));
    EXPECT_FALSE(fileSystem_->FileExists(folder_ + L"\\missing.txt"));
    EXPECT_FALSE(fileSystem_->FileExists(L""));
    EXPECT_FALSE(fileSystem_->FileExists(folder_));
    EXPECT_TRUE(fileSystem_->FolderExists(folder_));
    EXPECT_FALSE(fileSystem_->FolderExists(folder_ + L"\\missing"));
    EXPECT_FALSE(fileSystem_->FolderExists(file));
}

TEST_F(ScriptingFileSystemTest, RemovesAFile) {
    const std::wstring file = MakeFile(L"gone.txt", "x");
    fileSystem_->RemoveFile(file);
    EXPECT_FALSE(Exists(file));
}

TEST_F(ScriptingFileSystemTest, LeavesAReadOnlyFileAndFails) {
    const std::wstring file = MakeFile(L"kept.txt", "x");
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_HR(kPermissionDenied, StatusOf([&] { fileSystem_->RemoveFile(file); }));
    EXPECT_TRUE(Exists(file));
}

TEST_F(ScriptingFileSystemTest, RemovingAMissingFileFails) {
    EXPECT_HR(kFileNotFound,
              StatusOf([&] { fileSystem_->RemoveFile(folder_ + L"\\missing.txt"); }));
}

TEST_F(ScriptingFileSystemTest, ReadsAnsiTextWholeAndClosesTheFile) {
    const std::string bytes =
        "12345P\xE9"
        "100\r\nsecond line\r\n";
    const std::wstring file = MakeFile(L"Brevon.txt", bytes);
    EXPECT_EQ(fileSystem_->ReadAllText(file), TextInCodePage(bytes));
    // Closed: nothing keeps it from being deleted at once.
    EXPECT_TRUE(DeleteFileW(file.c_str())) << GetLastError();
}

TEST_F(ScriptingFileSystemTest, ReadsAnEmptyFileAsTheEmptyText) {
    const std::wstring file = MakeFile(L"empty.txt", "");
    EXPECT_EQ(fileSystem_->ReadAllText(file), L"");
    EXPECT_TRUE(DeleteFileW(file.c_str())) << GetLastError();
}

TEST_F(ScriptingFileSystemTest, ReadingAMissingFileFailsAndMakesNone) {
    const std::wstring missing = folder_ + L"\\missing.txt";
    EXPECT_HR(kFileNotFound, StatusOf([&] { fileSystem_->ReadAllText(missing); }));
    EXPECT_FALSE(Exists(missing));
}

}  // namespace
}  // namespace brevon::win32

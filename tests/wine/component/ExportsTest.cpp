// The export table of the loaded module: its name, the four names and their ordinals.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "AddInModule.h"
#include "PeImage.h"

namespace brevon::test {
namespace {

TEST(ExportsTest, FourExportsByNameWithAlphabeticalOrdinals) {
    const IMAGE_DATA_DIRECTORY& directory = Directory(AddInModule(), IMAGE_DIRECTORY_ENTRY_EXPORT);
    ASSERT_NE(0u, directory.Size);
    const auto* exports = AtRva<IMAGE_EXPORT_DIRECTORY>(AddInModule(), directory.VirtualAddress);
    EXPECT_STREQ("DI4300BrevonAddIn.dll", AtRva<char>(AddInModule(), exports->Name));
    EXPECT_EQ(1u, exports->Base);
    ASSERT_EQ(4u, exports->NumberOfFunctions);
    ASSERT_EQ(4u, exports->NumberOfNames);

    const auto* names = AtRva<DWORD>(AddInModule(), exports->AddressOfNames);
    const auto* ordinals = AtRva<WORD>(AddInModule(), exports->AddressOfNameOrdinals);
    const auto* functions = AtRva<DWORD>(AddInModule(), exports->AddressOfFunctions);
    const char* const expected[] = {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                    "DllUnregisterServer"};
    for (DWORD index = 0; index < 4; ++index) {
        SCOPED_TRACE(expected[index]);
        EXPECT_STREQ(expected[index], AtRva<char>(AddInModule(), names[index]));
        const WORD ordinal = static_cast<WORD>(ordinals[index] + exports->Base);
        EXPECT_EQ(index + 1, ordinal);
        // Code, not a forwarder into another module.
        const DWORD function = functions[ordinals[index]];
        EXPECT_FALSE(function >= directory.VirtualAddress &&
                     function < directory.VirtualAddress + directory.Size);
        EXPECT_EQ(
            reinterpret_cast<void*>(GetProcAddress(AddInModule(), expected[index])),
            reinterpret_cast<void*>(GetProcAddress(AddInModule(), MAKEINTRESOURCEA(ordinal))));
    }
}

}  // namespace
}  // namespace brevon::test

// Prints the add-in's registration layout (component/RegistrationLayout.h) for the package's
// tests, one item a line:
//   registration-layout trees
//       the keys under Software\Classes whose trees are the add-in's alone;
//   registration-layout rows ROOT MODULE
//       the class's rows for the module at the Windows path MODULE, as "[ROOT\Software\Classes
//       \key]|value line", the value line as reg export writes it ("@=..." or "name"=...).
#include <cstdio>
#include <string>

#include "component/RegistrationLayout.h"

namespace {

// A text as a .reg file quotes it.
std::wstring Quoted(const std::wstring& text) {
    std::wstring out = L"\"";
    for (const wchar_t character : text) {
        if (character == L'\\' || character == L'"') out += L'\\';
        out += character;
    }
    return out + L"\"";
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
    using namespace brevon::component;
    const std::wstring what = count > 1 ? arguments[1] : L"";
    if (what == L"trees" && count == 2) {
        for (const std::wstring& tree : RegistrationTrees()) std::wprintf(L"%ls\n", tree.c_str());
        return 0;
    }
    if (what == L"rows" && count == 4) {
        for (const RegistryRow& row : ClassRows(arguments[3])) {
            const std::wstring name = row.name.empty() ? L"@" : Quoted(row.name);
            std::wprintf(L"[%ls\\Software\\Classes\\%ls]|%ls=%ls\n", arguments[2], row.key.c_str(),
                         name.c_str(), Quoted(row.value).c_str());
        }
        return 0;
    }
    std::fwprintf(stderr, L"usage: registration-layout trees | rows ROOT MODULE\n");
    return 2;
}

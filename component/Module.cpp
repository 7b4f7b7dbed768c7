#include "component/Module.h"

#include "platform/win32/com/ModuleFile.h"

namespace brevon::component {

namespace {

HINSTANCE gInstance = nullptr;

}  // namespace

void SetModuleInstance(HINSTANCE instance) noexcept {
    gInstance = instance;
}

HINSTANCE ModuleInstance() noexcept {
    return gInstance;
}

std::wstring ModulePath() {
    return win32::ModuleFileName(gInstance);
}

std::wstring ModuleFolder() {
    return win32::FolderOfFile(ModulePath());
}

}  // namespace brevon::component

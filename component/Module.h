#pragma once
// The loaded module: its instance handle and file. What keeps it loaded is counted by
// win32::ModuleCount.

#include <windows.h>

#include <string>

namespace brevon::component {

// Called by the load entry point; nothing else happens there.
void SetModuleInstance(HINSTANCE instance) noexcept;
HINSTANCE ModuleInstance() noexcept;

// Full path of the module file. Throws brevon::Failure.
std::wstring ModulePath();
// The folder that holds the module file, without a trailing separator.
std::wstring ModuleFolder();

}  // namespace brevon::component

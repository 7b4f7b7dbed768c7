#pragma once
// Self-registration: the class under HKEY_CLASSES_ROOT and the type library in resource 1.
// Unregistration removes exactly what registration writes; both may run any number of times.
#include <windows.h>

namespace brevon::component {

HRESULT RegisterServer() noexcept;
HRESULT UnregisterServer() noexcept;

}  // namespace brevon::component

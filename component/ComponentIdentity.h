#pragma once
// Who the component is: the identifiers it registers and its names.
#include <windows.h>

namespace brevon::component {

inline constexpr wchar_t kComponentName[] = L"DI4300BrevonAddIn";
// The application name under which the per-user settings are kept.
inline constexpr wchar_t kComponentTitle[] = L"DI4300BrevonAddIn";
inline constexpr wchar_t kProgId[] = L"DI4300BrevonAddIn.cBrevon";

// cBrevon
inline constexpr CLSID kClassId = {
    0x2E16A2B2, 0x6E24, 0x4209, {0x94, 0x61, 0x1B, 0xA6, 0x57, 0xBD, 0x7D, 0x6E}};
inline constexpr wchar_t kClassIdText[] = L"{2E16A2B2-6E24-4209-9461-1BA657BD7D6E}";

// The type library DI4300BrevonAddIn 2.0, language-neutral, resource 1 of the module.
inline constexpr GUID kLibraryId = {
    0x630CF569, 0x73F3, 0x4F32, {0xBC, 0xD8, 0xB2, 0x4B, 0xD2, 0xA1, 0xD4, 0x61}};
inline constexpr wchar_t kLibraryIdText[] = L"{630CF569-73F3-4F32-BCD8-B24BD2A1D461}";
inline constexpr WORD kLibraryMajor = 2;
inline constexpr WORD kLibraryMinor = 0;

// The launcher bitmap's resource identifier.
inline constexpr WORD kLauncherBitmapId = 101;

}  // namespace brevon::component

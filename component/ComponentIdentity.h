#pragma once
// Who the component is, as the Windows code uses it; the values come from identity/Identity.h.
#include <windows.h>

#include "identity/Identity.h"

namespace brevon::component {

inline constexpr wchar_t kProgId[] = L"" BREVON_PROG_ID;
inline constexpr CLSID kClassId = BREVON_CLASS_ID_INITIALIZER;
inline constexpr wchar_t kClassIdText[] = L"" BREVON_CLASS_ID;

// The type library, language-neutral, resource 1 of the module.
inline constexpr GUID kLibraryId = BREVON_LIBRARY_ID_INITIALIZER;
inline constexpr wchar_t kLibraryIdText[] = L"" BREVON_LIBRARY_ID;
inline constexpr WORD kLibraryMajor = BREVON_LIBRARY_MAJOR;
inline constexpr WORD kLibraryMinor = BREVON_LIBRARY_MINOR;

}  // namespace brevon::component

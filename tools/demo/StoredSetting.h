#pragma once
// The add-in's per-user parts-directory setting as the platform stores it, read back to show
// what the user's choice left there.
#include <string>

namespace brevon::demo {

// The stored text, or "(nothing stored)".
std::wstring StoredPartDirectory();

}  // namespace brevon::demo

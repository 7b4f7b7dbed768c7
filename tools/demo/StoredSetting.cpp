#include "tools/demo/StoredSetting.h"

#include "tests/wine/support/StoredPartDirectory.h"

namespace brevon::demo {

std::wstring StoredPartDirectory() {
    return testing::StoredPartDirectory().value_or(L"(nothing stored)");
}

}  // namespace brevon::demo

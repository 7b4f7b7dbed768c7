// The DLL brings its own storage behind sPartDirectory; these programs only need one that
// works per thread.
#include <string>

#include "lookup/mRegistryStuff.h"

namespace brevon::mRegistryStuff {

std::wstring& sPartDirectory() {
    thread_local std::wstring partDirectory;
    return partDirectory;
}

}  // namespace brevon::mRegistryStuff

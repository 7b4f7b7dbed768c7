// The per-thread parts directory of a program. The DLL has its own (win32/), since a
// thread_local with a destructor must not outlive a module that the host may free.
#include "lookup/mRegistryStuff.h"

namespace brevon::mRegistryStuff {

std::wstring& sPartDirectory() {
    thread_local std::wstring partDirectory;
    return partDirectory;
}

}  // namespace brevon::mRegistryStuff

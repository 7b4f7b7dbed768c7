#pragma once
// The one class of a stand-in module, which its standard exports (InprocServer.cpp, compiled
// into each module) serve: class object, unload query, registration.
#include <windows.h>

#include "standin/support/ClassFactory.h"

namespace standin {

struct ServerClass {
    const CLSID* clsid;
    const wchar_t* description;
    CreateFunction create;
};

// Defined by each module.
extern const ServerClass kServerClass;

}  // namespace standin

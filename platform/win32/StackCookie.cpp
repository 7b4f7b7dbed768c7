// The stack protector's cookie, set before the protector's runtime (libssp) sets it. libssp's own
// start-up takes it from a cryptographic provider (CryptAcquireContext, CryptGenRandom), which
// loads the provider's DLL on every load of the module: under Wine that was most of the add-in's
// start-up. It keeps a cookie that is already set, so this sets one first, as random, from the
// system's generator (RtlGenRandom), which needs no provider. Linked whole into each shipped
// module (an object library): nothing refers to it.
#include <windows.h>

#include <ntsecapi.h>

#include <cstdint>

extern "C" std::uintptr_t __stack_chk_guard;

namespace {

// Before every constructor of default priority, libssp's among them. Not protected itself, since
// it changes the cookie that its own check would compare with.
__attribute__((constructor(101), no_stack_protector)) void SetStackCookie() {
    // Left zero when the generator fails: then libssp sets the cookie as before.
    if (!RtlGenRandom(&__stack_chk_guard, sizeof __stack_chk_guard)) __stack_chk_guard = 0;
}

}  // namespace

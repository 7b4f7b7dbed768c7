#pragma once
// The DLL's per-thread storage behind mRegistryStuff::sPartDirectory(). The host frees
// unused libraries while its threads live on, so no thread_local destructor may outlive
// the module: every copy is freed either when its thread detaches or when the module does.

namespace brevon::win32 {

// From DllMain: DLL_PROCESS_ATTACH, DLL_THREAD_DETACH and DLL_PROCESS_DETACH.
bool AttachPerThreadValues();
void ReleaseThisThreadValues();
void ReleaseAllPerThreadValues();

}  // namespace brevon::win32

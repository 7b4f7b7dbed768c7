#pragma once
// Where the check's libraries come from: System32 only, never the folder it was started from
// (a downloads folder, a stick, a share), where anyone may have put a library of the same name.

namespace brevon::check {

// Tells the loader to take every library loaded from now on from System32; called first thing.
// The libraries the check delay-loads (VERSION, WINTRUST, CRYPT32) are loaded from System32 by
// this file's delay-load hook in any case, also where the loader lacks the call (Windows 7
// without its loader update).
void LoadSystemLibrariesFromSystem32Only() noexcept;

}  // namespace brevon::check

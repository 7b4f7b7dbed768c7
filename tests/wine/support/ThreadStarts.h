#pragma once
// Under Wine, a process that ends while one of its threads is still starting can die of a
// segmentation fault inside Wine itself (ntdll.so: the signal that ends the thread reaches it
// before its start-up has set up what the signal handler needs), after every test has passed.
// GoogleTest starts such a thread, its thread-local registry's watcher, when a thread first
// uses its per-thread state (a SCOPED_TRACE, a failed assertion), which may be the very last
// thing a test program does. Every Wine test program ends through this.
namespace brevon::testing {

// Waits until each other thread of the process has begun to run (the loader has attached it)
// or has ended, for at most 10 s, and returns `status`.
int OnceEveryThreadHasStarted(int status);

}  // namespace brevon::testing

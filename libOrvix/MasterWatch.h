#pragma once
// A thread of the library that notices when the registered master's process
// ends (a crash, kill -9) and frees its registration, so that clients read
// "no master" and play 12-TET and the next master can register. The kernel
// reports the end of the process (a process file descriptor becomes
// readable), so nothing waits for a time-out. The thread also frees, now and
// then, the client-count slots of processes that ended.

class SharedTuning;

// Starts the watch on the process-wide instance; it stops when the library
// is unloaded or the process exits.
void watchForEndedMasters(SharedTuning& tuning);

#pragma once
// Names a process so that a record shared between processes can say which
// one owns something, and anyone can tell later whether that process still
// runs: its id and its start time (clock ticks since boot), so that a
// recycled process id never passes for the old owner.

#include <cstdint>
#include <sys/types.h>

using ProcessToken = std::uint64_t;  // 0 names no process

// Start time in the high 42 bits, process id (below 2^22) in the low ones.
ProcessToken makeProcessToken(pid_t pid, std::uint64_t startTicks);
pid_t processIdOf(ProcessToken token);

// This process (read from /proc each call: a forked child is another).
ProcessToken currentProcessToken();

// The token of the process `pid` as it runs now, 0 when there is none.
ProcessToken tokenOfRunningProcess(pid_t pid);

// Whether the process a token names is still running (the id in use by a
// process started at the same moment). Reads /proc: not for audio threads.
bool processTokenRuns(ProcessToken token);

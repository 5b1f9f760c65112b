#pragma once
// The shared idle timer: one 10 ms timer (on the run loop of Platform/os)
// that gives every live effect instance, and then its editor, idle time (an
// editor whose window is not open, on a timer thread of our own, every
// 100 ms).
// The timer runs exactly while the list holds an instance; adding and
// removing restart it, so its next firing is immediate. Products add
// themselves in their constructor and remove themselves in their destructor,
// on the host's main thread.

#include <cstddef>

class PlugBase;

// Appends the effect (again, when already listed: it then idles twice per
// firing).
void addIdleInstance(PlugBase* effect);
// Removes every entry of the effect; the timer stops with the last one.
void removeIdleInstance(PlugBase* effect);
size_t idleInstanceCount();

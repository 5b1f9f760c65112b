#pragma once

namespace host {

// SIGINT and SIGTERM: the first one calls `firstStop` (from the signal
// handler: it may only do what is safe there) to ask for a clean end; any
// later one ends the process at once, as command-line programs do, even when
// the clean end never comes.
void catchStopSignals(void (*firstStop)(int));

}  // namespace host

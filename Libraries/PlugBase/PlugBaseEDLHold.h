#pragma once
// The editor's hold on the edit worker, for the length of one operation that
// changes the model directly (a gesture, a typed value, a value handler):
//   EDLHold hold(effect);      // no new drain starts from here on
//   hold.waitForExclusive();   // before applying a record or writing the model
//   ...                        // reads and posting need no wait
// Nested holds on the same thread take nothing: the outer one holds.

#include "Libraries/PlugBase/PlugBaseEDLWorker.h"

class EDLHold {
public:
    // Raises the hold unless the worker is already held, then waits at most
    // 10 ms for a running drain to give way.
    explicit EDLHold(EDLWorker& worker);
    // Releases the hold when this object took it.
    ~EDLHold();
    EDLHold(const EDLHold&) = delete;
    EDLHold& operator=(const EDLHold&) = delete;

    bool tookHold() const { return took; }
    // Blocks until no drain runs. Bounded: while held, a running drain stops
    // after its current record and no new one starts.
    void waitForExclusive() { worker.waitWhileApplying(); }

private:
    EDLWorker& worker;
    bool took = false;
};

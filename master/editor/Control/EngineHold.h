#pragma once
// The editor's hold on the engine's edit worker, for one operation of the UI
// thread (a gesture's begin or end, a typed value, a control change):
//
//   EngineHold hold(worker, signal);
//   if (hold.obtained()) ... write the model or apply a record at once
//   else                 ... post the record instead
//
// Raising the hold stops the worker from starting a drain; a drain already
// running gets at most 10 ms to end. When it does not, the operation goes on
// without exclusive access: obtained() is false and the caller must post
// records rather than write the model itself.
//
// The condition variable the worker notifies lives as long as the editor
// (HoldSignal, one per editor), and the worker notifies it under the signal's
// own mutex, so a drain that ends after the wait gave up touches a living
// object, and one that ends between the test and the wait is not missed.

#include "Libraries/PlugBase/PlugBaseEDLWorker.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace rareri {

struct HoldSignal {
    std::mutex mutex;
    std::condition_variable drainEnded;
};

class EngineHold {
public:
    static constexpr std::chrono::milliseconds kDrainWait{10};

    // Raises the hold unless the worker is already held (by an outer
    // operation, which then keeps it).
    EngineHold(EDLWorker& worker, HoldSignal& signal, std::chrono::nanoseconds drainWait = kDrainWait);
    // Releases the hold when this object raised it and has not released it.
    ~EngineHold();
    EngineHold(const EngineHold&) = delete;
    EngineHold& operator=(const EngineHold&) = delete;

    // This object raised the hold (and will release it).
    bool tookHold() const { return took; }
    // No drain runs while the hold lasts: direct writes are safe.
    bool obtained() const { return exclusive; }
    // Lets the worker go early (before a menu or a dialog); idempotent.
    void release();

private:
    EDLWorker& worker;
    bool took = false;
    bool exclusive = false;
};

}  // namespace rareri

namespace rareri {

// The editor may write into the model now: the hold gives exclusive access
// and no record waits for the worker (one still to come would overwrite the
// write when its turn comes).
bool writesDirectly(const EDLWorker& worker, const EngineHold& hold);

// Lets records still waiting for the worker be applied (a bounded wait)
// before the editor reads the model to copy from it: an edit posted just
// before would otherwise be missing from the copy. Never under a hold.
void letQueuedRecordsApply(EDLWorker& worker);

// Applies a record at once, leaving no undo step: only where writesDirectly
// was true under the hold still raised.
void applyNow(EDLWorker& worker, EDLEntryPtr entry);

// A record the editor wants in effect now: applied at once when
// writesDirectly, else posted to the worker like any edit, behind those
// records.
void applyNowOrPost(EDLWorker& worker, const EngineHold& hold, EDLEntryPtr entry);

}  // namespace rareri

#include "master/editor/Control/EngineHold.h"

namespace rareri {

EngineHold::EngineHold(EDLWorker& target, HoldSignal& signal, std::chrono::nanoseconds drainWait) : worker(target)
{
    if (worker.isHeld()) {
        // The outer holder's wait decided; a drain it let run may still be
        // going.
        exclusive = !worker.isApplying();
        return;
    }
    took = true;
    // Registered before the mutex is taken: the worker takes its own lock and
    // then this mutex to notify, so the holder never takes them the other way.
    worker.setHold(true, &signal.drainEnded, &signal.mutex);
    {
        std::unique_lock<std::mutex> lock(signal.mutex);
        const auto deadline = std::chrono::steady_clock::now() + drainWait;
        while (worker.isApplying())
            if (signal.drainEnded.wait_until(lock, deadline) == std::cv_status::timeout) break;
        // Raised hold first, then a drain seen ended: none starts until release.
        exclusive = !worker.isApplying();
    }
    worker.setHold(true, nullptr);
}

EngineHold::~EngineHold() { release(); }

void EngineHold::release()
{
    if (!took) return;
    took = false;
    exclusive = false;
    worker.setHold(false, nullptr);
}

}  // namespace rareri

namespace rareri {

bool writesDirectly(const EDLWorker& worker, const EngineHold& hold)
{
    return hold.obtained() && !worker.hasWork();
}

void letQueuedRecordsApply(EDLWorker& worker)
{
    // Records take microseconds; a worker busy for longer (a large load) is
    // not waited for to the end: what it has applied by then is copied.
    constexpr std::chrono::milliseconds kQueuedRecordsWait{250};
    worker.waitForIdle(kQueuedRecordsWait);
}

void applyNow(EDLWorker& worker, EDLEntryPtr entry)
{
    // An edit without an undo step: the host learns of it here. The inverse
    // records go nowhere.
    worker.editMade();
    EDLEntryList scratch;
    worker.applyEntry(entry, scratch);
}

void applyNowOrPost(EDLWorker& worker, const EngineHold& hold, EDLEntryPtr entry)
{
    if (writesDirectly(worker, hold)) {
        applyNow(worker, std::move(entry));
        return;
    }
    worker.editMade();
    worker.postEntry(std::move(entry));
}

}  // namespace rareri

/*
 * Collects edit reports from any thread into per-slot counters and flags, and hands them to a Host
 * in deliver, which the UI thread calls; waiting tells deliver whether any report came since it
 * last ran.
 */
#include "Libraries/vst3wrap/HostCallQueue.h"

HostCallQueue::HostCallQueue(size_t slotCount) : slots(std::make_unique<Slot[]>(slotCount)), count(slotCount) {}

// A reporter writes begun, then the value, then ended; the UI thread reads
// them in the opposite order, so that an end it sees comes with its begin.
void HostCallQueue::beginEdit(size_t slot)
{
    if (slot >= count) return;
    slots[slot].begun.fetch_add(1, std::memory_order_acq_rel);
    mark();
}

void HostCallQueue::performEdit(size_t slot, double value)
{
    if (slot >= count) return;
    Slot& s = slots[slot];
    s.value.store(value, std::memory_order_relaxed);
    s.valueWaits.store(true, std::memory_order_release);
    mark();
}

void HostCallQueue::endEdit(size_t slot)
{
    if (slot >= count) return;
    slots[slot].ended.fetch_add(1, std::memory_order_acq_rel);
    mark();
}

void HostCallQueue::restart(int32_t flags)
{
    // Zero flags add nothing to the OR and need no delivery.
    if (flags == 0) return;
    restartFlags.fetch_or(flags, std::memory_order_acq_rel);
    mark();
}

void HostCallQueue::deliver(Host& host)
{
    // A report that lands after this exchange marks waiting again, so it reaches the host at the
    // next deliver.
    if (!waiting.exchange(false, std::memory_order_acq_rel)) return;
    for (size_t i = 0; i < count; ++i) {
        Slot& s = slots[i];
        const uint32_t ended = s.ended.exchange(0, std::memory_order_acq_rel);
        const bool valueWaits = s.valueWaits.exchange(false, std::memory_order_acq_rel);
        const double value = s.value.load(std::memory_order_relaxed);
        const uint32_t begun = s.begun.exchange(0, std::memory_order_acq_rel);
        if (begun > 0 && s.openAtHost == 0) host.hostBeginEdit(i);
        s.openAtHost += begun;
        if (valueWaits) host.hostPerformEdit(i, value);
        // Ends that come with no gesture open at the host are dropped. Example: begun 2 and ended
        // 1 in one wait with none open sends begin-edit and the value; two open less one leaves
        // one, so no end-edit goes.
        if (ended == 0 || s.openAtHost == 0) continue;
        s.openAtHost -= ended;
        if (s.openAtHost <= 0) {
            s.openAtHost = 0;
            host.hostEndEdit(i);
        }
    }
    if (const int32_t flags = restartFlags.exchange(0, std::memory_order_acq_rel)) host.hostRestart(flags);
}

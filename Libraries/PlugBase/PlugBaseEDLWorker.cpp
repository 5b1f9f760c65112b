#include "Libraries/PlugBase/PlugBaseEDLWorker.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

EDLEntryPtr takeBack(EDLEntryList& list)
{
    EDLEntryPtr entry = std::move(list.back());
    list.pop_back();
    return entry;
}

}  // namespace

EDLWorker::EDLWorker()
{
    // The loop body is not virtual: the thread must not look at the vtable
    // while the product's constructor is still writing it.
    worker = std::thread([this] { workerLoop(); });
}

EDLWorker::~EDLWorker() { stopWorker(); }

void EDLWorker::postEntry(EDLEntryPtr&& entry)
{
    EDLEntryPtr record = std::move(entry);
    if (!record) return;
    // Counted before it is visible to the worker, so waitForIdle never sees a
    // queued record as done.
    postedCount.fetch_add(1);
    if (!entryQueue.enqueue(std::move(record))) {
        postedCount.fetch_sub(1);
        return;  // the queue could not take it; record frees it
    }
    if (!held.load()) wakeWorker();
}

bool EDLWorker::postFromAudioThread(EDLEntryPtr& entry)
{
    if (!entry) return true;
    postedCount.fetch_add(1);
    // try_enqueue through the explicit producer takes only blocks the queue
    // already has: no allocation.
    if (!entryQueue.try_enqueue(audioProducer, std::move(entry))) {
        postedCount.fetch_sub(1);
        return false;
    }
    // Notified without wakeMutex, which the worker holds while testing its
    // conditions: a wake that falls between its last test and its wait is
    // lost, and the owner's next idle step (or the worker's re-check) picks
    // the record up instead.
    if (!held.load()) workerSignal.notify_one();
    return true;
}

void EDLWorker::beginEditGroup()
{
    if (editGroupOpen.exchange(true)) return;
    postEntry(std::make_unique<EDLEntry>(kEDLGroupStart, false));
}

void EDLWorker::endEditGroup()
{
    if (!editGroupOpen.exchange(false)) return;
    postEntry(std::make_unique<EDLEntry>(kEDLGroupEnd, false));
}

void EDLWorker::setHold(bool hold, std::condition_variable* waiter, std::mutex* waiterLock)
{
    {
        std::lock_guard<std::mutex> lock(waiterMutex);
        waiterSignal = waiter;
        waiterSignalLock = waiter ? waiterLock : nullptr;
    }
    holder.store(hold ? std::this_thread::get_id() : std::thread::id{});
    held.store(hold);
    wakeWorker();
}

void EDLWorker::wakeWorker()
{
    // Taking the mutex orders this wake-up after the worker's last test of its
    // conditions, or before its next one: it cannot fall in between.
    {
        std::lock_guard<std::mutex> lock(wakeMutex);
    }
    workerSignal.notify_one();
}

void EDLWorker::waitWhileApplying()
{
    std::unique_lock<std::mutex> lock(idleMutex);
    drainWaiters.fetch_add(1);
    idleSignal.wait(lock, [this] { return !applying.load(); });
    drainWaiters.fetch_sub(1);
}

bool EDLWorker::isIdle() const
{
    if (!running.load()) return true;
    // Read in this order: a record counted as taken was taken while applying
    // was already set, so applying read false afterwards means its turn is over.
    const uint64_t posted = postedCount.load();
    const uint64_t taken = takenCount.load();
    return taken == posted && !applying.load() && !pendingCarried.load();
}

bool EDLWorker::hasWork() const { return running.load() && !isIdle(); }

bool EDLWorker::waitForIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(idleMutex);
    ++idleWaiters;
    const bool idle = idleSignal.wait_for(lock, timeout, [this] { return isIdle(); });
    --idleWaiters;
    return idle;
}

void EDLWorker::waitUntilIdle()
{
    std::unique_lock<std::mutex> lock(idleMutex);
    idleSignal.wait(lock, [this] { return isIdle(); });
}

void EDLWorker::stopWorker()
{
    running.store(false);
    wakeWorker();
    if (worker.joinable() && worker.get_id() != std::this_thread::get_id()) worker.join();
    std::lock_guard<std::mutex> lock(idleMutex);
    idleSignal.notify_all();
}

EDLEntryPtr& EDLWorker::peekNextEntry()
{
    if (held.load() && !applying.load()) {
        emptySlot.reset();
        return emptySlot;
    }
    return pendingEntry;
}

void EDLWorker::clearHistories()
{
    std::unique_lock<std::mutex> lock(editMutex, std::defer_lock);
    if (!isWorkerThread()) lock.lock();
    undoHistory.clear();
    redoHistory.clear();
    groupCompared = false;
    redoSetAside.clear();
    redoAside = false;
    publishHistorySizes();
}

void EDLWorker::publishHistorySizes()
{
    undoSize.store(undoHistory.size());
    redoSize.store(redoHistory.size());
}

bool EDLWorker::drainWanted() const { return !held.load() && (pendingCarried.load() || entryQueue.size_approx() > 0); }

void EDLWorker::workerLoop()
{
    workerId.store(std::this_thread::get_id());
    std::unique_lock<std::mutex> wake(wakeMutex);
    while (running.load()) {
        if (!drainWanted()) {
            // A bounded sleep: the conditions are tested again at least every
            // second even if a wake-up went astray and no idle step came.
            workerSignal.wait_for(wake, kRecheckInterval);
            continue;
        }
        wake.unlock();
        {
            std::lock_guard<std::mutex> edit(editMutex);
            drainEntries();
        }
        wake.lock();
    }
}

void EDLWorker::drainEntries()
{
    applying.store(true);
    // A holder raises held and then reads applying; reading held only after
    // applying is set means that either it sees this drain or the drain sees
    // the hold and gives way.
    if (shouldStopDrain()) {
        finishDrain();
        return;
    }
    EDLEntryPtr current;
    if (pendingCarried.load()) {
        current = std::move(pendingEntry);
        pendingCarried.store(false);
    } else if (entryQueue.try_dequeue(current)) {
        takenCount.fetch_add(1);
    } else {
        finishDrain();
        return;
    }
    bool lastPass = false;
    while (!lastPass) {
        if (entryQueue.try_dequeue(pendingEntry))
            takenCount.fetch_add(1);
        else
            lastPass = true;  // pendingEntry stays empty
        if (current) takeTurn(current);
        current = std::move(pendingEntry);
        if (!lastPass && shouldStopDrain()) {
            // Give way to a holder (or to stopWorker) between records; the record
            // already taken goes first in the next drain.
            pendingEntry = std::move(current);
            pendingCarried.store(pendingEntry != nullptr);
            break;
        }
    }
    finishDrain();
}

void EDLWorker::finishDrain()
{
    applying.store(false);
    {
        std::lock_guard<std::mutex> lock(waiterMutex);
        if (waiterSignal && waiterSignalLock) {
            std::lock_guard<std::mutex> holder(*waiterSignalLock);
            waiterSignal->notify_all();
        } else if (waiterSignal) {
            waiterSignal->notify_all();
        }
    }
    std::lock_guard<std::mutex> lock(idleMutex);
    idleSignal.notify_all();
}

void EDLWorker::takeTurn(EDLEntryPtr& current)
{
    // An undo or redo that acted, or a record that left an undo step, is an
    // edit of the user's; notices and host-driven selections leave none.
    bool edited = false;
    switch (current->kind) {
        case kEDLUndo:
            keepGroupEdits();
            if (undoHistory.empty()) {
                applyEntry(current, undoHistory);
            } else {
                current.reset();
                undoStep();
                edited = true;
            }
            break;
        case kEDLRedo:
            keepGroupEdits();
            if (redoHistory.empty()) {
                applyEntry(current, undoHistory);
            } else {
                current.reset();
                redoStep();
                edited = true;
            }
            break;
        default: {
            if (current->kind == kEDLGroupStart) {
                keepGroupEdits();
                groupCompared = true;
            } else if (current->kind == kEDLGroupEnd) {
                if (groupEndsWhereItBegan()) {
                    dropGroup();
                    break;
                }
                keepGroupEdits();
            }
            if (current->newEdit) clearRedo();
            const size_t stepsBefore = undoHistory.size();
            applyEntry(current, undoHistory);
            edited = undoHistory.size() > stepsBefore;
            break;
        }
    }
    current.reset();
    publishHistorySizes();
    if (edited) editMade();
}

void EDLWorker::clearRedo()
{
    if (!groupCompared) {
        redoHistory.clear();
        clearParameterRedo();
    } else if (!redoAside) {
        redoSetAside = std::move(redoHistory);
        redoHistory.clear();
        redoAside = true;
    }
}

// The group stands: the redo history set aside goes, as it would have at
// the group's first new edit.
void EDLWorker::keepGroupEdits()
{
    if (redoAside) {
        redoSetAside.clear();
        clearParameterRedo();
        redoAside = false;
    }
    groupCompared = false;
}

bool EDLWorker::groupEndsWhereItBegan()
{
    if (!groupCompared) return false;
    // The group's undo records, newest first, back to its start marker.
    // Parameter gestures keep their values on the parameter stack: a group
    // with one stays.
    std::vector<const EDLEntry*> filed;
    for (auto it = undoHistory.rbegin(); it != undoHistory.rend(); ++it) {
        const int32_t kind = (*it)->kind;
        if (kind == kEDLGroupStart) {
            std::reverse(filed.begin(), filed.end());
            return filed.empty() || undoChangesNothing(filed);
        }
        if (kind == kEDLGroupEnd || kind == kEDLParamChange) return false;
        filed.push_back(it->get());
    }
    return false;
}

// Everything since the start marker is already undone by the gesture itself.
void EDLWorker::dropGroup()
{
    while (undoHistory.back()->kind != kEDLGroupStart) undoHistory.pop_back();
    undoHistory.pop_back();
    if (redoAside) redoHistory = std::move(redoSetAside);
    redoSetAside.clear();
    redoAside = false;
    groupCompared = false;
}

void EDLWorker::undoStep()
{
    EDLEntryPtr step = takeBack(undoHistory);
    switch (step->kind) {
        case kEDLParamChange:
            undoParameters();
            applyEntry(step, redoHistory);
            break;
        case kEDLGroupEnd:
            // Undo the whole group, newest first, up to its start marker.
            redoHistory.push_back(std::move(step));
            while (!undoHistory.empty()) {
                EDLEntryPtr inner = takeBack(undoHistory);
                const int32_t kind = inner->kind;
                if (kind == kEDLParamChange) undoParameters();
                applyEntry(inner, redoHistory);
                if (kind == kEDLGroupStart) break;
            }
            break;
        default: applyEntry(step, redoHistory); break;
    }
}

void EDLWorker::redoStep()
{
    EDLEntryPtr step = takeBack(redoHistory);
    switch (step->kind) {
        case kEDLParamChange:
            redoParameters();
            applyEntry(step, undoHistory);
            break;
        case kEDLGroupStart:
            undoHistory.push_back(std::move(step));
            while (!redoHistory.empty()) {
                EDLEntryPtr inner = takeBack(redoHistory);
                const int32_t kind = inner->kind;
                if (kind == kEDLParamChange) redoParameters();
                applyEntry(inner, undoHistory);
                if (kind == kEDLGroupEnd) break;
            }
            break;
        default: applyEntry(step, undoHistory); break;
    }
}

void EDLWorker::applyEntry(EDLEntryPtr& entry, EDLEntryList& target)
{
    if (!entry) return;
    switch (entry->kind) {
        case kEDLGroupStart:
        case kEDLParamChange: target.push_back(std::move(entry)); break;
        case kEDLGroupEnd:
            // A group that holds nothing leaves nothing.
            if (!target.empty() && target.back() && target.back()->kind == kEDLGroupStart) {
                target.pop_back();
                entry.reset();
            } else {
                target.push_back(std::move(entry));
            }
            break;
        case kEDLGroup:
        case kEDLGroupUndo: applyGroup(entry, target); break;
        default: break;
    }
}

void EDLWorker::applyGroup(EDLEntryPtr& entry, EDLEntryList& target)
{
    auto* group = dynamic_cast<EDLGroupEntry*>(entry.get());
    if (!group || group->children.empty()) return;
    const bool forward = group->kind == kEDLGroup;
    auto takeChild = [group, forward] {
        EDLEntryPtr child;
        if (forward) {
            child = std::move(group->children.front());
            group->children.pop_front();
        } else {
            child = std::move(group->children.back());
            group->children.pop_back();
        }
        return child;
    };

    // The inverse applies the inverses from the last to the first, the order
    // an undo needs; applying it yields a kind-7 group again, in redo order.
    auto inverse = std::make_unique<EDLGroupUndoEntry>(true);
    // While a child is applied the pending slot shows the child after it, and
    // during the last child the record that follows the whole group.
    EDLEntryPtr setAside = std::move(pendingEntry);
    bool restored = false;
    EDLEntryPtr child;
    for (;;) {
        if (!child) {
            if (group->children.empty()) break;
            child = takeChild();
        }
        if (group->children.empty()) {
            pendingEntry = std::move(setAside);
            restored = true;
        } else {
            pendingEntry = takeChild();
        }
        applyEntry(child, inverse->children);
        child.reset();
        if (restored) break;
        child = std::move(pendingEntry);
    }
    if (!restored) pendingEntry = std::move(setAside);
    if (!inverse->children.empty()) target.push_back(std::move(inverse));
}

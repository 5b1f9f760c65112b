#pragma once
// The edit-record list of an effect: a lock-free queue of records that any
// thread may post, one worker thread that applies them in order, the undo and
// redo histories of their inverse records, and the hold handshake through
// which the editor keeps the worker from draining while it changes the model
// itself. PlugBaseEDL joins this to the effect base; products override
// applyEntry for their own record kinds and pass the rest to this class.

#include "Libraries/PlugBase/EDLEntry.h"

#include <concurrentqueue.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

using EDLEntryQueue = moodycamel::ConcurrentQueue<EDLEntryPtr>;

class EDLWorker {
public:
    // Starts the worker thread, so that a product constructor may already post
    // records and wait for them.
    EDLWorker();
    // Stops the worker when the product has not done so. A product that
    // overrides applyEntry must call stopWorker in its own destructor: the
    // worker may otherwise still be applying a record while the product's part
    // of the object is torn down.
    virtual ~EDLWorker();
    EDLWorker(const EDLWorker&) = delete;
    EDLWorker& operator=(const EDLWorker&) = delete;

    // Any thread. Takes the record (the caller's pointer is empty afterwards)
    // and wakes the worker unless it is held. A record that cannot be queued
    // is freed.
    virtual void postEntry(EDLEntryPtr&& entry);
    // The audio thread's post: neither locks nor allocates. Only the one audio
    // thread may call it (it owns the queue's audio producer). False when the
    // queue has no room; the record then stays with the caller.
    bool postFromAudioThread(EDLEntryPtr& entry);

    // Post the group markers (kinds 3 and 4, not new edits) around records
    // that undo and redo treat as one step. A group that ends where it began
    // (undoChangesNothing) leaves no undo step and keeps the redo history.
    virtual void beginEditGroup();
    virtual void endEditGroup();

    // The hold handshake. The holder calls setHold(true, its condition
    // variable), waits on it while isApplying (a running drain stops at the
    // next record and notifies it), acts, and calls setHold(false, nullptr).
    // The waiter is stored, cleared and notified under one mutex, so once
    // setHold has replaced it the old condition variable is never touched again.
    // With waiterLock the worker also notifies under that mutex: a holder that
    // tests isApplying and waits under it cannot miss the end of a drain. The
    // holder must not hold waiterLock while it calls setHold.
    virtual void setHold(bool hold, std::condition_variable* waiter, std::mutex* waiterLock = nullptr);
    bool isHeld() const { return held.load(); }
    // Held by the thread asking: only then does the hold cover what that
    // thread does next (another thread's hold ends with its own operation).
    bool isHeldByThisThread() const { return held.load() && holder.load() == std::this_thread::get_id(); }
    bool isApplying() const { return applying.load(); }
    // Clear once stopWorker began; applyEntry overrides test it first.
    bool isRunning() const { return running.load(); }
    // True on the worker thread itself (an apply, or a parameter replay), which
    // must never wait for the worker.
    bool isWorkerThread() const { return workerId.load() == std::this_thread::get_id(); }

    // Blocks until no drain runs. While the worker is held no new drain starts,
    // so a holder uses it before applying a record or writing the model
    // directly; the wait then lasts at most one record.
    void waitWhileApplying();
    // Threads blocked in waitWhileApplying now: a test hands over on it.
    int drainWaiterCount() const { return drainWaiters.load(); }
    // Threads blocked in waitForIdle now: a test hands over on it.
    int idleWaiterCount() const { return idleWaiters.load(); }
    // Records posted and not yet applied, or a drain running: a change made
    // directly now could be overwritten by an older record still to come.
    bool hasWork() const;
    // Waits until every posted record has had its turn and no drain runs (or
    // the worker has stopped). False when the timeout passed first.
    bool waitForIdle(std::chrono::milliseconds timeout);
    // The same without a time limit (tests: their own time limit decides).
    void waitUntilIdle();

    // Clears the run flag, wakes the worker and joins it. Records still queued
    // stay unapplied and are freed with the queue. Safe to call twice.
    virtual void stopWorker();

    // The record that will be applied after the current one: the next queued
    // record, or the next child while a group is applied. Always empty while
    // the worker is held and not draining.
    virtual EDLEntryPtr& peekNextEntry();

    // An edit of the user's was applied: a record that left an undo step, an
    // undo or a redo, or a change the editor applied directly. Products tell
    // the host; worker thread or the editor's.
    virtual void editMade() {}

    // Applies one record; inverse records go into target. The base handles
    // kinds 3 to 7 and ignores every other kind; a null record has no effect.
    virtual void applyEntry(EDLEntryPtr& entry, EDLEntryList& target);

    // Safe from any thread: counts published by the worker.
    bool hasUndoStep() const { return undoSize.load() > 0; }
    bool hasRedoStep() const { return redoSize.load() > 0; }
    // Empties both histories. From the worker itself, or from another thread
    // while no drain runs (it waits for the current drain to end).
    void clearHistories();

    // Room for the audio thread's records in blocks made up front: its
    // producer only ever uses these.
    EDLEntryQueue entryQueue{kEntryQueueCapacity};
    // Applied records handed to the editor; only the editor's idle step takes them.
    EDLEntryQueue editorQueue{192};
    // Worker only (and the base drain of processFloat/processDouble).
    EDLEntryList undoHistory;
    EDLEntryList redoHistory;

    std::atomic<bool> editGroupOpen{false};
    // Raised by the product while it changes parameters itself: gestures then
    // leave no history.
    std::atomic<bool> suppressParameterUndo{false};

protected:
    // Applies everything queued, in order. editMutex must be held.
    void drainEntries();

    // Parameter undo stack of the effect base: an undo step, a redo step, and
    // emptying the redo stack. PlugBaseEDL connects them.
    virtual void undoParameters() {}
    virtual void redoParameters() {}
    virtual void clearParameterRedo() {}

    // At a group's end, its undo records, oldest first (none is a group
    // marker or a parameter gesture): true when undoing them now would change
    // nothing, each value they would set being already the model's. Worker
    // only. The base knows no record that sets a value: false.
    virtual bool undoChangesNothing(const std::vector<const EDLEntry*>& filed)
    {
        (void)filed;
        return false;
    }

    // Wakes the worker to test its conditions again. An owner's idle step
    // calls it while records wait: the audio thread's wake-up can go astray.
    void wakeWorker();

    // Held by whoever drains: the worker, or the base block processing.
    std::mutex editMutex;

private:
    void workerLoop();
    bool drainWanted() const;
    bool shouldStopDrain() const { return held.load() || !running.load(); }
    void takeTurn(EDLEntryPtr& current);
    void undoStep();
    void redoStep();
    void applyGroup(EDLEntryPtr& entry, EDLEntryList& target);
    // The first new edit inside a compared group sets the redo history aside
    // until the group ends: kept, it is cleared; dropped, it comes back.
    void clearRedo();
    void keepGroupEdits();
    bool groupEndsWhereItBegan();
    void dropGroup();
    void finishDrain();
    void publishHistorySizes();
    bool isIdle() const;

    // The worker's last resort for a wake-up that went astray; the owner's
    // idle step wakes it within one step (see wakeWorker).
    static constexpr std::chrono::milliseconds kRecheckInterval{1000};
    static constexpr std::size_t kEntryQueueCapacity = 1024;

    std::atomic<bool> running{true};
    std::atomic<bool> held{false};
    std::atomic<std::thread::id> holder{};
    std::atomic<bool> applying{false};
    std::atomic<int> drainWaiters{0};

    // The worker sleeps on workerSignal with wakeMutex, which posters take only
    // for a moment, so no wake-up is lost.
    std::mutex wakeMutex;
    std::condition_variable workerSignal;

    std::mutex waiterMutex;
    std::condition_variable* waiterSignal = nullptr;
    std::mutex* waiterSignalLock = nullptr;

    // Drain ends, for waitWhileApplying and waitForIdle.
    std::mutex idleMutex;
    std::condition_variable idleSignal;
    std::atomic<uint64_t> postedCount{0};
    std::atomic<uint64_t> takenCount{0};
    // Made with the queue (allocating here, not on the audio thread).
    moodycamel::ProducerToken audioProducer{entryQueue};

    EDLEntryPtr pendingEntry;
    // pendingEntry holds a record taken from the queue by a drain that stopped
    // early because of a hold; the next drain starts with it.
    std::atomic<bool> pendingCarried{false};
    std::atomic<int> idleWaiters{0};
    EDLEntryPtr emptySlot;

    // An edit group is open and compared at its end (editMutex).
    bool groupCompared = false;
    EDLEntryList redoSetAside;
    bool redoAside = false;

    std::atomic<std::size_t> undoSize{0};
    std::atomic<std::size_t> redoSize{0};

    std::thread worker;
    std::atomic<std::thread::id> workerId{};
};

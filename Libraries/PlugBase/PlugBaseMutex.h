#pragma once
// A plain (non-recursive) mutex as a base class: the deriving class locks,
// try-locks and unlocks it around the data it guards. It knows the thread
// that holds it, so that a reader which may run inside a holder's own call
// takes it only when its thread does not hold it already.

#include <atomic>
#include <mutex>
#include <thread>

class PlugBaseMutex {
public:
    PlugBaseMutex() = default;
    virtual ~PlugBaseMutex() = default;
    PlugBaseMutex(const PlugBaseMutex&) = delete;
    PlugBaseMutex& operator=(const PlugBaseMutex&) = delete;

    void lock()
    {
        mutex.lock();
        holder.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    // True when the mutex was free and is now held by the caller.
    bool tryLock()
    {
        if (!mutex.try_lock()) return false;
        holder.store(std::this_thread::get_id(), std::memory_order_relaxed);
        return true;
    }
    void unlock()
    {
        holder.store(std::thread::id(), std::memory_order_relaxed);
        mutex.unlock();
    }
    // Whether the calling thread holds the mutex (only that thread ever
    // writes its own id here, so the answer is exact for it).
    bool isHeldHere() const { return holder.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

private:
    std::mutex mutex;
    std::atomic<std::thread::id> holder{};
};

#pragma once
// A plain (non-recursive) mutex as a base class: the deriving class locks,
// try-locks and unlocks it around the data it guards.

#include <mutex>

class PlugBaseMutex {
public:
    PlugBaseMutex() = default;
    virtual ~PlugBaseMutex() = default;
    PlugBaseMutex(const PlugBaseMutex&) = delete;
    PlugBaseMutex& operator=(const PlugBaseMutex&) = delete;

    void lock() { mutex.lock(); }
    // True when the mutex was free and is now held by the caller.
    bool tryLock() { return mutex.try_lock(); }
    void unlock() { mutex.unlock(); }

private:
    std::mutex mutex;
};

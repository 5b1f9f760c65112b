#pragma once
// Owning handle of an object that carries its own recursive mutex. Users lock
// the object's mutex for as long as they use it; the handle replaces or
// destroys the object only after every other thread has let go of it.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// The recursive mutex of a lockable object. It knows its owning thread, so
// that the handle can refuse to destroy an object whose mutex the calling
// thread still holds (that would leave the caller with a dead, locked mutex).
class RecursiveLockable {
public:
    RecursiveLockable() = default;
    virtual ~RecursiveLockable() = default;
    RecursiveLockable(const RecursiveLockable&) = delete;
    RecursiveLockable& operator=(const RecursiveLockable&) = delete;

    void lock()
    {
        mutex.lock();
        if (depth++ == 0) owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    bool try_lock()
    {
        if (!mutex.try_lock()) return false;
        if (depth++ == 0) owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
        return true;
    }
    void unlock()
    {
        if (--depth == 0) owner.store(std::thread::id(), std::memory_order_relaxed);
        mutex.unlock();
    }
    // Only the owning thread can see its own id here, so the answer is exact
    // for the calling thread.
    bool isHeldByCurrentThread() const { return owner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

private:
    std::recursive_mutex mutex;
    std::atomic<std::thread::id> owner{};
    int depth = 0;  // changed only by the owning thread
};

// A growable array of value pairs with its own recursive mutex.
class LockableVector : public RecursiveLockable {
public:
    std::vector<std::pair<double, double>> items;
};

template <typename T>
class LockedAccessPtr {
public:
    explicit LockedAccessPtr(T* object = nullptr) : held(object) {}
    virtual ~LockedAccessPtr()
    {
        if (!held) return;
        requireNotHeld("destroy");
        held->lock();  // waits for any other user to finish
        held->unlock();
        delete held;
    }
    LockedAccessPtr(const LockedAccessPtr&) = delete;
    LockedAccessPtr& operator=(const LockedAccessPtr&) = delete;

    // Puts a new object in place of the held one and destroys the old one once
    // no other thread uses it. The calling thread must not hold the old
    // object's mutex.
    void reset(T* object)
    {
        if (!held) {
            held = object;
            return;
        }
        requireNotHeld("reset");
        T* old = held;
        old->lock();
        held = object;
        old->unlock();
        delete old;
    }

    // Takes the object out (the handle becomes empty) and hands it to the
    // caller, who may hold its mutex: the object lives on.
    T* release()
    {
        if (!held) return nullptr;
        T* object = held;
        object->lock();
        held = nullptr;
        object->unlock();
        return object;
    }

    T* get() const { return held; }
    T* operator->() const { return held; }
    T& operator*() const { return *held; }
    explicit operator bool() const { return held != nullptr; }

private:
    void requireNotHeld(const char* operation) const
    {
        if (held->isHeldByCurrentThread()) {
            std::fprintf(stderr, "LockedAccessPtr: %s while the calling thread holds the object's lock\n", operation);
            std::abort();
        }
    }

    T* held;
};

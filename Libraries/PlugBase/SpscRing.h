#pragma once
// A fixed ring of values from one producing thread to one consuming thread at
// a time (consumers that take turns must hand over under a lock of their
// own). Neither side waits or allocates: a full ring refuses the value. The
// positions are published with acquire/release, which ThreadSanitizer
// follows, unlike fence-based queues.

#include <atomic>
#include <cstddef>
#include <vector>

template <typename T>
class SpscRing {
public:
    // Room for capacity values.
    explicit SpscRing(size_t capacity) : slots(capacity + 1) {}

    // Producer: false when full.
    bool push(const T& value)
    {
        const size_t tail = writeAt.load(std::memory_order_relaxed);
        const size_t next = (tail + 1) % slots.size();
        if (next == readAt.load(std::memory_order_acquire)) return false;
        slots[tail] = value;
        writeAt.store(next, std::memory_order_release);
        return true;
    }
    // Consumer: false when empty.
    bool pop(T& value)
    {
        const size_t head = readAt.load(std::memory_order_relaxed);
        if (head == writeAt.load(std::memory_order_acquire)) return false;
        value = slots[head];
        readAt.store((head + 1) % slots.size(), std::memory_order_release);
        return true;
    }

private:
    std::vector<T> slots;
    std::atomic<size_t> writeAt{0};
    std::atomic<size_t> readAt{0};
};

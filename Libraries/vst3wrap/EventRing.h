#pragma once
// A bounded lock-free multi-producer queue of fixed-size records, made whole
// at construction: any thread may push, and the audio thread pops without
// allocating or taking a lock. A push into a full ring fails.

#include <atomic>
#include <cstddef>
#include <memory>

template <class T>
class EventRing {
public:
    // capacity is rounded up to a power of two.
    explicit EventRing(size_t capacity)
    {
        size_t size = 2;
        while (size < capacity) size <<= 1;
        mask = size - 1;
        cells = std::make_unique<Cell[]>(size);
        for (size_t i = 0; i < size; ++i) cells[i].sequence.store(i, std::memory_order_relaxed);
    }

    bool push(const T& value)
    {
        size_t pos = tail.load(std::memory_order_relaxed);
        for (;;) {
            Cell& cell = cells[pos & mask];
            size_t seq = cell.sequence.load(std::memory_order_acquire);
            auto diff = static_cast<std::ptrdiff_t>(seq) - static_cast<std::ptrdiff_t>(pos);
            if (diff == 0) {
                if (tail.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                    cell.value = value;
                    cell.sequence.store(pos + 1, std::memory_order_release);
                    return true;
                }
            } else if (diff < 0) {
                return false;  // full
            } else {
                pos = tail.load(std::memory_order_relaxed);
            }
        }
    }

    // Single consumer.
    bool pop(T& value)
    {
        size_t pos = head.load(std::memory_order_relaxed);
        Cell& cell = cells[pos & mask];
        size_t seq = cell.sequence.load(std::memory_order_acquire);
        if (static_cast<std::ptrdiff_t>(seq) - static_cast<std::ptrdiff_t>(pos + 1) < 0) return false;  // empty
        value = cell.value;
        cell.sequence.store(pos + mask + 1, std::memory_order_release);
        head.store(pos + 1, std::memory_order_relaxed);
        return true;
    }

private:
    struct Cell {
        std::atomic<size_t> sequence;
        T value;
    };
    std::unique_ptr<Cell[]> cells;
    size_t mask;
    alignas(64) std::atomic<size_t> tail{0};
    alignas(64) std::atomic<size_t> head{0};
};

#pragma once
// A cross-thread flag word (0 or 1). Every operation is a single full-barrier
// atomic operation and never blocks, so the audio thread may use it.

#include <atomic>
#include <cstdint>

class AtomicFlag {
public:
    AtomicFlag() = default;
    virtual ~AtomicFlag() = default;
    AtomicFlag(const AtomicFlag&) = delete;
    AtomicFlag& operator=(const AtomicFlag&) = delete;

    // Raises the flag; true when this call changed it (it was clear).
    bool set() { return exchangeIf(0, 1); }
    // Lowers a raised flag; true when it was raised, so the caller acts once.
    bool take() { return exchangeIf(1, 0); }
    // Whether the flag is raised, without changing it.
    bool isSet() { return exchangeIf(1, 1); }
    void clear() { word.fetch_and(0, std::memory_order_seq_cst); }

private:
    bool exchangeIf(int32_t expected, int32_t desired)
    {
        return word.compare_exchange_strong(expected, desired, std::memory_order_seq_cst);
    }

    std::atomic<int32_t> word{0};
};

#pragma once
// Values handed from any thread to the editor's tick: one float per index
// (kept as its bit pattern in an atomic word) and one dirty bit per index in
// atomic 64-bit words. A writer stores the value, then sets its bit; the
// tick drains a word with one exchange and reads the values of its set bits,
// so any number of changes between two ticks costs one view update and
// nothing is lost or torn. Sizing is not thread-safe: resize only while no
// writer runs (before the editor is shared).

#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>

class PendingValues {
public:
    explicit PendingValues(int count = 0) { resize(count); }

    void resize(int newCount)
    {
        count = newCount > 0 ? newCount : 0;
        values = std::make_unique<std::atomic<uint32_t>[]>(size_t(count));
        dirty = std::make_unique<std::atomic<uint64_t>[]>(size_t(words()));
        clear();
    }
    int size() const { return count; }
    bool empty() const { return count == 0; }

    // Any thread; indexes outside 0..size-1 are ignored.
    void record(int index, float value)
    {
        if (index < 0 || index >= count) return;
        values[size_t(index)].store(std::bit_cast<uint32_t>(value), std::memory_order_relaxed);
        dirty[size_t(index) / 64].fetch_or(uint64_t(1) << (unsigned(index) % 64), std::memory_order_release);
    }

    // Tick thread: calls apply(index, value) for every dirty index in
    // increasing order and clears its bit.
    template <typename Apply>
    void drain(Apply&& apply)
    {
        for (int w = 0; w < words(); ++w) {
            if (dirty[size_t(w)].load(std::memory_order_relaxed) == 0) continue;
            uint64_t bits = dirty[size_t(w)].exchange(0, std::memory_order_acquire);
            while (bits != 0) {
                const int bit = std::countr_zero(bits);
                bits &= bits - 1;
                const int index = w * 64 + bit;
                apply(index, std::bit_cast<float>(values[size_t(index)].load(std::memory_order_relaxed)));
            }
        }
    }

    // Every value 0 and no bit set.
    void clear()
    {
        for (int i = 0; i < count; ++i) values[size_t(i)].store(0, std::memory_order_relaxed);
        for (int w = 0; w < words(); ++w) dirty[size_t(w)].store(0, std::memory_order_relaxed);
    }

private:
    int words() const { return (count + 63) / 64; }

    int count = 0;
    std::unique_ptr<std::atomic<uint32_t>[]> values;
    std::unique_ptr<std::atomic<uint64_t>[]> dirty;
};

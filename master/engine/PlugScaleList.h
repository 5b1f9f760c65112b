#pragma once
// The master's scale list: at most 128 handles in fixed slots, so that the
// slots never move and other threads can read them while the edit worker
// changes the list. Readers load a slot atomically; only the edit worker (or
// a state load while the worker is parked) writes. The list owns its handles.

#include "master/engine/MasterEDLEntries.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace rareri {

class PlugScaleList {
public:
    static constexpr int kCapacity = 128;

    PlugScaleList() = default;
    ~PlugScaleList() { clear(); }
    PlugScaleList(const PlugScaleList&) = delete;
    PlugScaleList& operator=(const PlugScaleList&) = delete;

    int size() const { return count.load(std::memory_order_acquire); }
    bool full() const { return size() >= kCapacity; }
    // The handle at i, or null out of range.
    ScaleHandle* at(int i) const
    {
        if (i < 0 || i >= size()) return nullptr;
        return slots[static_cast<size_t>(i)].load(std::memory_order_acquire);
    }

    // Writers. insert takes the handle only when it answers true (position
    // 0..size and room left).
    bool insert(int position, ScaleHandlePtr& handle);
    // Takes the handle at i out of the list (the later ones move down).
    ScaleHandlePtr take(int i);
    // Puts handle in slot i and answers the one that was there.
    ScaleHandlePtr exchange(int i, ScaleHandlePtr handle);
    // New position i takes the handle at old position order[i]; order must
    // be a permutation of 0..size-1.
    void permute(const std::vector<int32_t>& order);
    void clear();

private:
    std::array<std::atomic<ScaleHandle*>, kCapacity> slots{};
    std::atomic<int> count{0};
};

}  // namespace rareri

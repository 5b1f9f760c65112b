#pragma once
// The master's scale list: at most 128 handles in fixed slots, so that the
// slots never move and other threads can read them while the edit worker
// changes the list. Readers load a slot atomically; only the edit worker (or
// a state load while the worker is parked) writes, each change whole under
// the list's mutex. The list owns its handles.

#include "master/engine/MasterEDLEntries.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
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

    // For a reader that must see the list as one (a state save): while the
    // answer is held no writer changes the list, nor frees a handle it held.
    // The audio thread reads the slots without it and never waits for it.
    std::unique_lock<std::mutex> holdChanges() const { return std::unique_lock<std::mutex>(changeMutex); }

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
    // The handles (at most kCapacity of them) become the whole list in one
    // change; answers the handles the list held.
    std::vector<ScaleHandlePtr> replaceAll(std::vector<ScaleHandlePtr>& handles);
    void clear();

private:
    // Unlocked parts of the writers; changeMutex is held.
    bool insertLocked(int position, ScaleHandlePtr& handle);
    ScaleHandlePtr takeLocked(int i);

    mutable std::mutex changeMutex;
    std::array<std::atomic<ScaleHandle*>, kCapacity> slots{};
    std::atomic<int> count{0};
};

}  // namespace rareri

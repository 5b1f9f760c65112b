/*
 * Writes the fixed-slot scale list. Each public writer takes changeMutex and makes its whole
 * change under it, while readers load the slots and the count atomically without the lock. insert
 * and take shift the later slots up or down by one, in an order that keeps every slot a reader can
 * reach holding a handle. replaceAll and clear call the unlocked insertLocked and takeLocked
 * because the mutex is not recursive.
 */
#include "master/engine/PlugScaleList.h"

#include "master/model/Scale.h"

namespace rareri {

bool PlugScaleList::insert(int position, ScaleHandlePtr& handle)
{
    std::lock_guard<std::mutex> lock(changeMutex);
    return insertLocked(position, handle);
}

bool PlugScaleList::insertLocked(int position, ScaleHandlePtr& handle)
{
    const int n = size();
    // The check refuses a null handle, a position past the end, or a full list. Position n itself
    // appends. On false the caller keeps the handle.
    if (!handle || position < 0 || position > n || n >= kCapacity) return false;
    // The loop copies from the top down, so each slot is read before it is overwritten. For
    // example, with n 3 and position 1, slot 3 gets slot 2, then slot 2 gets slot 1.
    for (int i = n; i > position; --i)
        slots[static_cast<size_t>(i)].store(slots[static_cast<size_t>(i - 1)].load(), std::memory_order_release);
    slots[static_cast<size_t>(position)].store(handle.release(), std::memory_order_release);
    // The count rises only after the new slot is stored, so a reader bounded by size() never
    // reaches an empty slot.
    count.store(n + 1, std::memory_order_release);
    return true;
}

ScaleHandlePtr PlugScaleList::take(int i)
{
    std::lock_guard<std::mutex> lock(changeMutex);
    return takeLocked(i);
}

ScaleHandlePtr PlugScaleList::takeLocked(int i)
{
    const int n = size();
    if (i < 0 || i >= n) return nullptr;
    // The caller owns the taken handle. The freed last slot is nulled before the count drops.
    ScaleHandlePtr taken(slots[static_cast<size_t>(i)].load());
    for (int k = i; k + 1 < n; ++k)
        slots[static_cast<size_t>(k)].store(slots[static_cast<size_t>(k + 1)].load(), std::memory_order_release);
    slots[static_cast<size_t>(n - 1)].store(nullptr, std::memory_order_release);
    count.store(n - 1, std::memory_order_release);
    return taken;
}

ScaleHandlePtr PlugScaleList::exchange(int i, ScaleHandlePtr handle)
{
    std::lock_guard<std::mutex> lock(changeMutex);
    // Out of range, the list is left unchanged and the caller's own handle comes back.
    if (i < 0 || i >= size()) return handle;
    ScaleHandlePtr old(slots[static_cast<size_t>(i)].exchange(handle.release(), std::memory_order_acq_rel));
    // The row of that index now shows another scale's changed mark.
    Scale::noteMarkInputs();
    return old;
}

void PlugScaleList::permute(const std::vector<int32_t>& order)
{
    std::lock_guard<std::mutex> lock(changeMutex);
    std::vector<ScaleHandle*> old;
    for (int i = 0; i < size(); ++i) old.push_back(slots[static_cast<size_t>(i)].load());
    // Old positions are read from this snapshot, so a slot overwritten earlier in the loop is
    // never read as a source. The count stays the same.
    for (size_t i = 0; i < order.size() && i < old.size(); ++i)
        slots[i].store(old[static_cast<size_t>(order[i])], std::memory_order_release);
}

std::vector<ScaleHandlePtr> PlugScaleList::replaceAll(std::vector<ScaleHandlePtr>& handles)
{
    std::lock_guard<std::mutex> lock(changeMutex);
    std::vector<ScaleHandlePtr> replaced;
    while (size() > 0) replaced.push_back(takeLocked(size() - 1));
    for (ScaleHandlePtr& handle : handles) insertLocked(size(), handle);
    return replaced;
}

void PlugScaleList::clear()
{
    std::lock_guard<std::mutex> lock(changeMutex);
    while (size() > 0) takeLocked(size() - 1);
}

}  // namespace rareri

#pragma once
// Parameter and program values are single numbers that the audio thread and
// the main thread read and write whole; these accessors make each access one
// relaxed atomic operation, so that no value is ever torn or reordered into a
// data race.

#include <atomic>

template <typename T>
T relaxedLoad(T& value)
{
    return std::atomic_ref<T>(value).load(std::memory_order_relaxed);
}

template <typename T>
void relaxedStore(T& value, T newValue)
{
    std::atomic_ref<T>(value).store(newValue, std::memory_order_relaxed);
}

#pragma once
// A small block of bytes that one writer at a time replaces and any number of
// readers copy out without locking: readers retry while a write is under way.
// The bytes live in atomic words, so a torn read is never observed.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

template <std::size_t Bytes>
class SeqLockedBytes {
public:
    static constexpr std::size_t kWords = (Bytes + 7) / 8;

    // Writers must be serialised by the caller.
    void write(const void* data, std::size_t size)
    {
        std::array<std::uint64_t, kWords> words{};
        std::memcpy(words.data(), data, size < Bytes ? size : Bytes);
        sequence.fetch_add(1, std::memory_order_acq_rel);  // odd: write under way
        std::atomic_thread_fence(std::memory_order_release);
        for (std::size_t i = 0; i < kWords; ++i) stored[i].store(words[i], std::memory_order_relaxed);
        sequence.fetch_add(1, std::memory_order_release);  // even: stable again
    }

    void read(void* out) const
    {
        std::array<std::uint64_t, kWords> words;
        for (;;) {
            const std::uint32_t before = sequence.load(std::memory_order_acquire);
            if (before & 1u) continue;
            for (std::size_t i = 0; i < kWords; ++i) words[i] = stored[i].load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (sequence.load(std::memory_order_relaxed) == before) break;
        }
        std::memcpy(out, words.data(), Bytes);
    }

private:
    std::atomic<std::uint32_t> sequence{0};
    std::array<std::atomic<std::uint64_t>, kWords> stored{};
};

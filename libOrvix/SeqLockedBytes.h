#pragma once
// A small block of bytes that one writer at a time replaces and any number of
// readers copy out without locking. The bytes live in atomic words, so the
// block may sit in memory shared between processes. A reader never waits: it
// gives up after a few attempts while a write is under way (or after a writer
// died half-way), and keeps what it had.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

template <std::size_t Bytes>
class SeqLockedBytes {
public:
    static constexpr std::size_t kWords = (Bytes + 7) / 8;
    static constexpr int kReadAttempts = 64;

    // Writers must be serialised by the caller. A sequence left odd by a
    // writer that died mid-write is stepped over.
    void write(const void* data, std::size_t size)
    {
        std::array<std::uint64_t, kWords> words{};
        std::memcpy(words.data(), data, size < Bytes ? size : Bytes);
        const std::uint32_t writing = (sequence.load(std::memory_order_relaxed) + 1u) | 1u;
        sequence.store(writing, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        for (std::size_t i = 0; i < kWords; ++i) stored[i].store(words[i], std::memory_order_relaxed);
        sequence.store(writing + 1u, std::memory_order_release);
    }

    // Copies a whole block written by one write into `out` and answers its
    // sequence number; false (and `out` untouched) when no stable block was
    // found within the attempts.
    bool tryRead(void* out, std::uint32_t* readSequence = nullptr) const
    {
        std::array<std::uint64_t, kWords> words;
        for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
            const std::uint32_t before = sequence.load(std::memory_order_acquire);
            if (before & 1u) continue;
            for (std::size_t i = 0; i < kWords; ++i) words[i] = stored[i].load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (sequence.load(std::memory_order_relaxed) != before) continue;
            std::memcpy(out, words.data(), Bytes);
            if (readSequence) *readSequence = before;
            return true;
        }
        return false;
    }

    // Changes whenever a write completes; one load, for cheap change checks.
    std::uint32_t currentSequence() const { return sequence.load(std::memory_order_acquire); }

private:
    std::atomic<std::uint32_t> sequence{0};
    std::array<std::atomic<std::uint64_t>, kWords> stored{};
};

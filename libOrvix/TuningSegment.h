#pragma once
// The library's whole published state, laid out so that it can live in
// memory shared by the processes of one user: only lock-free atomics, at
// fixed offsets, no pointers. The same record serves a process that shares
// nothing (it then lives in the process's own memory).
//
// Another process may write anything into a shared record, so every reader
// takes what it finds here as outside input (see SegmentValues.h).

#include "libOrvix/SeqLockedBytes.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

struct TuningSegment {
    static constexpr std::uint32_t kMagic = 0x4F52565Au;  // "ORVZ"
    static constexpr std::uint32_t kVersion = 1;
    static constexpr int kKeys = 128;
    static constexpr int kFilterWords = 64;    // 16 channels x 4 words of 32 keys
    static constexpr int kNameBytes = 256;     // 255 characters and the terminator
    static constexpr int kTimeInfoBytes = 88;  // sizeof(VstTimeInfo)
    static constexpr int kProcessSlots = 64;   // processes counting clients at once

    // Header: written once by the creator, the magic last.
    std::atomic<std::uint32_t> magic;
    std::atomic<std::uint32_t> version;
    std::atomic<std::uint64_t> size;

    // The registered master's process (ProcessToken.h), 0 for none.
    std::atomic<std::uint64_t> masterToken;

    SeqLockedBytes<kKeys * sizeof(double)> table;  // Hz per key
    SeqLockedBytes<kNameBytes> name;
    SeqLockedBytes<kTimeInfoBytes> timeInfo;
    std::atomic<std::uint32_t> filter[kFilterWords];
    std::atomic<std::uint64_t> periodRatioBits;  // a double
    std::atomic<std::uint8_t> mapSize;           // 128 is stored as 128, not -128
    std::atomic<std::uint8_t> mapStartKey;
    std::atomic<std::uint8_t> refKey;
    std::atomic<std::uint8_t> masterBypassed;
    std::atomic<std::int32_t> retuningKey;
    std::atomic<std::int32_t> dumpKey;

    // One slot per process with registered clients: its token and counts.
    // The Orvix count sits where the first layout had padding, so records of
    // either layout have the same size and version.
    struct ProcessSlot {
        std::atomic<std::uint64_t> token;
        std::atomic<std::int32_t> midiClients;
        std::atomic<std::int32_t> orvixClients;
    };
    ProcessSlot processes[kProcessSlots];
};

static_assert(std::is_standard_layout_v<TuningSegment>);
static_assert(sizeof(TuningSegment::ProcessSlot) == 16, "the slot layout is shared with older libraries");
static_assert(std::atomic<std::uint64_t>::is_always_lock_free && std::atomic<std::uint32_t>::is_always_lock_free &&
                  std::atomic<std::uint8_t>::is_always_lock_free,
              "the record is shared between processes: its atomics must not hide locks");

#pragma once
// The process-wide tuning state behind the C interface: what the master
// publishes and every client reads. One instance lives for the whole process
// so that the addresses handed out never move.

#include "libOrvix/SeqLockedBytes.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>

struct SharedTuning {
    static constexpr int kKeys = 128;
    static constexpr int kFilterWords = 64;    // 16 channels x 4 words of 32 keys
    static constexpr int kNameBytes = 256;     // 255 characters and the terminator
    static constexpr int kTimeInfoBytes = 88;  // sizeof(VstTimeInfo)

    static SharedTuning& instance();

    SharedTuning();

    // Restores the published values to 12-TET; keys, client registrations
    // and table addresses stay.
    void resetPublished();

    void setTable(const double* frequencies);
    void setName(const char* name);
    void setTimeInfo(const void* info, int size);
    void bumpRetuningKey() { retuningKey.fetch_add(1, std::memory_order_acq_rel); }

    bool filterBit(int key, int channel) const;

    // Written one aligned 8-byte value at a time, read in place by clients.
    alignas(64) double table[kKeys];

    SeqLockedBytes<kNameBytes> name;
    SeqLockedBytes<kTimeInfoBytes> timeInfo;
    std::atomic<std::uint32_t> filter[kFilterWords];

    std::atomic<double> periodRatio{2.0};
    std::atomic<std::uint8_t> mapSize{12};
    std::atomic<std::uint8_t> mapStartKey{60};
    std::atomic<std::uint8_t> refKey{69};
    std::atomic<bool> hasMaster{false};
    std::atomic<bool> masterBypassed{false};
    std::atomic<int> retuningKey{0};
    std::atomic<int> dumpKey{0};
    std::atomic<int> midiClientCount{0};

    // Serialises writers of the name and time information (the master's
    // worker and audio threads may both publish).
    std::mutex nameWriter;
    std::atomic_flag timeInfoWriter = ATOMIC_FLAG_INIT;

    std::mutex clientsMutex;
    std::set<const void*> midiClients;  // identities only, never dereferenced
};

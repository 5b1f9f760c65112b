#pragma once
// A reusable, growable VST 2 event block for the events an effect sends to
// its host: during a block the effect adds deep copies of its events, hands
// getEvents() to the host, and clears the list for the next block. Records
// and system-exclusive data buffers survive clear and are reused, so the
// steady state allocates nothing. One thread (the audio thread) uses a list.
//
// Copied record types: 1 MIDI (32 bytes), 6 system exclusive (48), 7 and 8
// the MIDI client's alternative MIDI and data events (32), 9 tuned note (36).
// Sysex and data events longer than the largest piece are split over several
// records.

#include <cstdint>
#include <vector>

#include "Platform/vst2/VstRecords.h"

class VstEventList {
public:
    VstEventList(int32_t initialCapacity, int32_t largestPiece);
    virtual ~VstEventList();
    VstEventList(const VstEventList&) = delete;
    VstEventList& operator=(const VstEventList&) = delete;

    // True when at least n records are allocated.
    bool reserve(int32_t n);
    // Appends a deep copy; ignores null events and other types, and drops the
    // event when no records can be allocated.
    void add(const VstEvent* event);
    // Empties the list, keeping every record and data buffer for reuse.
    void clear();

    VstEvents* getEvents() { return block; }
    int32_t getNumEvents() const { return count; }
    int32_t getCapacity() const { return capacity; }
    // Bytes of the data buffer record i holds (0 when none).
    int32_t dataBufferSize(int32_t i) const;

    static constexpr int32_t kRecordSize = 48;

private:
    struct SpareBuffer {
        char* data;
        int32_t size;
    };

    // Gives record i a buffer of at least length bytes; null when none.
    char* bufferFor(int32_t i, int32_t length);
    void returnData(int32_t i);
    void freeAll();

    int32_t capacity = 0;
    int32_t count = 0;
    int32_t recordSize = kRecordSize;
    int32_t largestPiece;
    VstEvents* block = nullptr;
    std::vector<int32_t> bufferSizes;
    std::vector<SpareBuffer> pool;
};

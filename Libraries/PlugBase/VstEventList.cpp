/*
 * Keeps a growing block of fixed-size event records, plus a pool of spare data buffers, behind one
 * VstEvents header. reserve grows the pointer array and allocates records. add copies an event
 * into the next free records and borrows data buffers from the pool through bufferFor. clear and
 * returnData hand each data buffer back to the pool, so later blocks reuse both records and
 * buffers. freeAll releases everything and leaves the list empty, also after a failed allocation.
 * Data lengths and pointers are read and written with memcpy at the field offsets of the record's
 * type.
 */
#include "Libraries/PlugBase/VstEventList.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Where the data length and pointer sit in the two record types that carry
// data.
constexpr size_t kSysexLengthAt = offsetof(VstMidiSysexEvent, dumpBytes);
// Sysex records and timed-data records keep their length and pointer under different field names,
// so every access picks the offset by type.
constexpr size_t kSysexDataAt = offsetof(VstMidiSysexEvent, sysexDump);
constexpr size_t kAltDataLengthAt = offsetof(VstTimedDataEvent, dataBytes);
constexpr size_t kAltDataAt = offsetof(VstTimedDataEvent, data);

bool carriesData(int32_t type) { return type == kVstSysExType || type == kVstTimedDataType; }
size_t lengthAt(int32_t type) { return type == kVstSysExType ? kSysexLengthAt : kAltDataLengthAt; }
size_t dataAt(int32_t type) { return type == kVstSysExType ? kSysexDataAt : kAltDataAt; }

// memcpy avoids reading a field through a pointer of another record type. The offset must lie
// inside the record.
template <typename V>
V readAt(const void* record, size_t offset)
{
    V value;
    std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
    return value;
}

template <typename V>
void writeAt(void* record, size_t offset, V value)
{
    std::memcpy(static_cast<char*>(record) + offset, &value, sizeof value);
}

// Rounds to the next multiple of 32 strictly above n: 40 becomes 64, and 32 also becomes 64.
int32_t roundUpTo32(int32_t n) { return (n + 32) / 32 * 32; }

// The header plus one pointer slot per record, and never fewer than two slots.
size_t blockBytes(int32_t records)
{
    return offsetof(VstEvents, events) + sizeof(VstEvent*) * static_cast<size_t>(std::max(records, 2));
}

}  // namespace

VstEventList::VstEventList(int32_t initialCapacity, int32_t largest) : largestPiece(largest)
{
    reserve(initialCapacity);
}

VstEventList::~VstEventList() { freeAll(); }

// Each record's data goes to the pool first, so freeing the pool frees every data buffer exactly
// once. The block check covers a list that never allocated.
void VstEventList::freeAll()
{
    for (int32_t i = 0; block && i < capacity; ++i) {
        returnData(i);
        std::free(eventSlots(block)[i]);
    }
    for (SpareBuffer& spare : pool) std::free(spare.data);
    pool.clear();
    bufferSizes.clear();
    std::free(block);
    block = nullptr;
    capacity = count = 0;
}

bool VstEventList::reserve(int32_t n)
{
    if (n <= capacity) return true;
    const int32_t wanted = roundUpTo32(n);
    // On failure the old block is still valid, and freeAll releases it together with all records.
    // The list is then empty, not merely unchanged.
    auto* grown = static_cast<VstEvents*>(std::realloc(block, blockBytes(wanted)));
    if (!grown) {
        freeAll();
        return false;
    }
    // Only a new block needs its header zeroed. realloc keeps the header of a grown one.
    if (!block) {
        grown->numEvents = 0;
        grown->reserved = 0;
    }
    block = grown;
    try {
        bufferSizes.resize(static_cast<size_t>(wanted), 0);
        pool.reserve(static_cast<size_t>(wanted));
    } catch (const std::bad_alloc&) {
        freeAll();
        return false;
    }
    // New records start as empty MIDI records, so returnData finds no data pointer in them. A
    // failed calloc ends the loop early, and the result then depends on how many records were
    // made.
    while (capacity < wanted) {
        auto* record = static_cast<VstEvent*>(std::calloc(1, static_cast<size_t>(recordSize)));
        if (!record) break;
        record->type = kVstMidiType;
        record->byteSize = sizeof(VstMidiEvent);
        eventSlots(block)[capacity++] = record;
    }
    return capacity >= n;
}

// Indices outside 0 to capacity give 0 instead of reading past bufferSizes.
int32_t VstEventList::dataBufferSize(int32_t i) const
{
    return i >= 0 && i < capacity ? bufferSizes[static_cast<size_t>(i)] : 0;
}

// Moves the record's buffer, with its recorded size, into the pool and nulls the pointer, so the
// buffer is never owned twice. Requires an allocated block and i below capacity.
void VstEventList::returnData(int32_t i)
{
    VstEvent* record = eventSlots(block)[i];
    if (carriesData(record->type)) {
        char* data = readAt<char*>(record, dataAt(record->type));
        if (data) pool.push_back({data, bufferSizes[static_cast<size_t>(i)]});
        writeAt<char*>(record, dataAt(record->type), nullptr);
    }
    bufferSizes[static_cast<size_t>(i)] = 0;
}

// Takes the most recently returned spare buffer. If it is missing or too small it is grown by
// realloc to the rounded length: a length of 100 gives 128 bytes. On failure the spare is freed
// and the record gets no buffer.
char* VstEventList::bufferFor(int32_t i, int32_t length)
{
    if (i >= capacity) return nullptr;
    SpareBuffer spare{nullptr, 0};
    if (!pool.empty()) {
        spare = pool.back();
        pool.pop_back();
    }
    if (!spare.data || spare.size < length) {
        const int32_t size = roundUpTo32(length);
        char* grown = static_cast<char*>(std::realloc(spare.data, static_cast<size_t>(size)));
        if (!grown) {
            std::free(spare.data);
            bufferSizes[static_cast<size_t>(i)] = 0;
            return nullptr;
        }
        spare = {grown, size};
    }
    bufferSizes[static_cast<size_t>(i)] = spare.size;
    return spare.data;
}

// Each piece of a long data event fills one record, filled in order from the current count.
void VstEventList::add(const VstEvent* event)
{
    if (!event) return;
    const int32_t type = event->type;
    if (type != kVstMidiType && type != kVstSysExType && type != kVstTimedMidiType && type != kVstTimedDataType &&
        type != kVstTunedNoteType)
        return;

    // Data events need one record per piece (at least one, also when empty).
    int32_t pieces = 1;
    int32_t dataLength = 0;
    if (carriesData(type)) {
        dataLength = std::max(readAt<int32_t>(event, lengthAt(type)), 0);
        if (largestPiece > 0 && dataLength > largestPiece)
            pieces = static_cast<int32_t>((static_cast<int64_t>(dataLength) + largestPiece - 1) / largestPiece);
    }
    // The subtraction guards count + pieces against overflow before reserve. Example: 1000 bytes
    // with largestPiece 256 needs (1000 + 255) / 256 = 4 records.
    if (pieces > INT32_MAX - count || !reserve(count + pieces)) return;
    // Records past count may still hold buffers. Returning them first lets bufferFor reuse them.
    for (int32_t p = 0; p < pieces; ++p) returnData(count + p);

    if (carriesData(type)) {
        const char* source = readAt<const char*>(event, dataAt(type));
        // With no piece limit, one piece carries all the data. With 1000 bytes and pieces of 256,
        // the offsets are 0, 256, 512 and 768, and the last length is 232.
        const int32_t piece = largestPiece > 0 ? largestPiece : dataLength;
        for (int32_t p = 0; p < pieces; ++p) {
            VstEvent* record = eventSlots(block)[count + p];
            std::memset(record, 0, static_cast<size_t>(recordSize));
            // The head (type, size, delta, flags) and, for sysex, both reserved words.
            std::memcpy(record, event, type == kVstSysExType ? sizeof(VstMidiSysexEvent) : 32);
            record->byteSize = type == kVstSysExType ? sizeof(VstMidiSysexEvent) : 32;
            const int32_t offset = static_cast<int32_t>(static_cast<int64_t>(p) * piece);
            const int32_t length = std::min(piece, dataLength - offset);
            // Empty data or a null source gives a record with length 0 and a null pointer, and a
            // failed buffer gives the same.
            char* buffer = source && length > 0 ? bufferFor(count + p, length) : nullptr;
            if (buffer) std::memcpy(buffer, source + offset, static_cast<size_t>(length));
            writeAt<int32_t>(record, lengthAt(type), buffer ? length : 0);
            writeAt<char*>(record, dataAt(type), buffer);
        }
    } else {
        VstEvent* record = eventSlots(block)[count];
        std::memset(record, 0, static_cast<size_t>(recordSize));
        if (type == kVstMidiType) {
            std::memcpy(record, event, sizeof(VstMidiEvent));
            record->byteSize = sizeof(VstMidiEvent);
        } else if (type == kVstTunedNoteType) {
            std::memcpy(record, event, sizeof(VstTunedNoteEvent));
            record->byteSize = sizeof(VstTunedNoteEvent);
        } else {  // alternative MIDI event: its fields are bytes 8 to 28
            // The first 8 bytes are type and byte size, set just below. Bytes 28 to 32 stay zero
            // from the memset.
            std::memcpy(reinterpret_cast<char*>(record) + 8, reinterpret_cast<const char*>(event) + 8, 20);
            record->type = kVstTimedMidiType;
            record->byteSize = 32;
        }
    }
    count += pieces;
    block->numEvents = count;
}

// Records and their type stay, and only buffers move to the pool, so the next add allocates
// nothing while records suffice.
void VstEventList::clear()
{
    for (int32_t i = 0; i < count; ++i) returnData(i);
    count = 0;
    if (block) block->numEvents = 0;
}

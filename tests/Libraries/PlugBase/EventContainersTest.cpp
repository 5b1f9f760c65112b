/*
 * Tests two event containers on one thread. ResizingRingBuffer doubles its slots when a push finds
 * it full, and a ReaderProxy pops events in push order. VstEventList copies host event records
 * into storage it owns: it grows its record array in steps of 32, keeps sysex data in buffers
 * pooled across clear() calls, and splits sysex data into pieces no longer than its second
 * constructor argument. The helpers build events whose keys, delta frames or data bytes tell each
 * copy apart.
 */
#include <cstring>
#include <gtest/gtest.h>

#include "Libraries/PlugBase/InternalMidiEvent.h"
#include "Libraries/PlugBase/ResizingRingBuffer.h"
#include "Libraries/PlugBase/VstEventList.h"

using Ring = ResizingRingBuffer<InternalMidiEvent>;

namespace {

// Note-on with key n and velocity 100; drain reads the key back as byte 1 to check the order.
InternalMidiEvent note(int n) { return {0x90, static_cast<uint8_t>(n), 100}; }

// Registers one reader and pops until pop returns false. The reader ends with the function, so
// every call is a separate drain.
std::vector<int> drain(Ring& ring)
{
    std::vector<int> notes;
    Ring::ReaderProxy reader(ring);
    InternalMidiEvent event;
    while (reader.pop(event)) notes.push_back(event[1]);
    return notes;
}

std::vector<int> range(int from, int to)
{
    std::vector<int> r;
    for (int i = from; i < to; ++i) r.push_back(i);
    return r;
}

}  // namespace

TEST(ResizingRingBuffer, HoldsOneLessThanItsSlotsThenGrows)
{
    Ring ring(32);
    // 31 events are the most 32 slots hold; the 32nd push below is the first to need room and
    // doubles the ring to 64.
    for (int i = 0; i < 31; ++i) ring.push(note(i));
    EXPECT_EQ(ring.slotCount(), 32u);
    ring.push(note(31));
    EXPECT_EQ(ring.slotCount(), 64u);
    EXPECT_EQ(drain(ring), range(0, 32));
    EXPECT_TRUE(drain(ring).empty());
}

TEST(ResizingRingBuffer, GrowthKeepsTheOrderOfAWrappedRun)
{
    // Read positions 0..19 away first, so the full ring wraps past its end.
    for (int consumed : {1, 20, 30}) {
        SCOPED_TRACE(consumed);
        Ring ring(32);
        // Pushing and draining `consumed` events first moves the start of the next run. The 31
        // pushes below then cross the end of the array at a different place each time; with 20
        // consumed they take slots 20..31 and 0..18.
        for (int i = 0; i < consumed; ++i) ring.push(note(i));
        drain(ring);
        for (int i = 0; i < 31; ++i) ring.push(note(i));
        ring.push(note(31));
        ring.push(note(32));
        EXPECT_EQ(ring.slotCount(), 64u);
        EXPECT_EQ(drain(ring), range(0, 33));
        // The grown ring keeps working across its new end.
        for (int round = 0; round < 3; ++round) {
            // 50 events stay under 64 slots, so there is no further growth, while each round's run
            // crosses the end of the grown array.
            for (int i = 0; i < 50; ++i) ring.push(note(i));
            EXPECT_EQ(drain(ring), range(0, 50));
        }
        EXPECT_EQ(ring.slotCount(), 64u);
    }
}

TEST(ResizingRingBuffer, PopsWhatWasPushed)
{
    Ring ring(32);
    InternalMidiEvent event;
    {
        Ring::ReaderProxy reader(ring);
        EXPECT_FALSE(reader.pop(event));
    }
    // A two-byte program change beside a three-byte controller event; each pops back equal to what
    // was pushed.
    ring.push(InternalMidiEvent{0xC0, 5});
    const InternalMidiEvent longer{0xB0, 7, 100};
    ring.push(longer);
    Ring::ReaderProxy reader(ring);
    ASSERT_TRUE(reader.pop(event));
    EXPECT_EQ(event, (InternalMidiEvent{0xC0, 5}));
    ASSERT_TRUE(reader.pop(event));
    EXPECT_EQ(event, longer);
    reader.close();
    reader.close();
    // Pushed after the close, so the failing pop cannot be put down to an empty ring.
    ring.push(note(1));
    EXPECT_FALSE(reader.pop(event));  // a closed reader reads nothing
}

TEST(ResizingRingBuffer, DestroyingTheRingClosesItsReaders)
{
    auto ring = std::make_unique<Ring>(32);
    ring->push(note(1));
    auto reader = std::make_unique<Ring::ReaderProxy>(*ring);
    ring.reset();
    InternalMidiEvent event;
    // The reader outlived its ring, and the pushed event is not returned.
    EXPECT_FALSE(reader->pop(event));
    reader.reset();  // closing a closed reader leaves the dead ring alone
}

namespace {

VstMidiEvent midi(int n)
{
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = sizeof e;
    e.deltaFrames = n;
    e.midiData[0] = static_cast<char>(0x90);
    e.midiData[1] = static_cast<char>(n);
    return e;
}

// Owns a payload of bytes 0..length-1 and an event whose sysexDump points into it, so a copy can
// be compared byte for byte.
struct Sysex {
    explicit Sysex(int length) : bytes(static_cast<size_t>(length))
    {
        for (int i = 0; i < length; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(i);
        event.type = kVstSysExType;
        event.byteSize = sizeof event;
        event.deltaFrames = 7;
        event.dumpBytes = length;
        event.sysexDump = bytes.data();
    }
    const VstEvent* asEvent() const { return reinterpret_cast<const VstEvent*>(&event); }
    std::vector<char> bytes;
    VstMidiSysexEvent event{};
};

const VstMidiSysexEvent& sysexAt(VstEventList& list, int i)
{
    return *reinterpret_cast<VstMidiSysexEvent*>(eventSlots(list.getEvents())[i]);
}

}  // namespace

TEST(VstEventList, GrowsBy32Records)
{
    // The second argument caps each sysex piece; this large value keeps data whole, while 4 in a
    // later test forces splitting.
    VstEventList list(0, 0x7FFFFFFF);
    EXPECT_EQ(list.getCapacity(), 0);
    for (int i = 0; i < 33; ++i) {
        VstMidiEvent e = midi(i);
        // e goes out of scope each iteration, so the list keeps its own copy; capacity reads 32
        // after the first add and 64 from the 33rd.
        list.add(reinterpret_cast<VstEvent*>(&e));
        EXPECT_EQ(list.getCapacity(), i < 32 ? 32 : 64);
    }
    ASSERT_EQ(list.getEvents()->numEvents, 33);
    auto* last = reinterpret_cast<VstMidiEvent*>(eventSlots(list.getEvents())[32]);  // past the declared two
    EXPECT_EQ(last->deltaFrames, 32);
    EXPECT_EQ(last->byteSize, 32);
    list.clear();
    EXPECT_EQ(list.getEvents()->numEvents, 0);
    EXPECT_EQ(list.getCapacity(), 64);
}

TEST(VstEventList, IgnoresNullAndUnknownTypes)
{
    VstEventList list(0, 0x7FFFFFFF);
    list.add(nullptr);
    VstMidiEvent e = midi(1);
    e.type = 2;
    list.add(reinterpret_cast<VstEvent*>(&e));
    EXPECT_EQ(list.getNumEvents(), 0);
}

TEST(VstEventList, CopiesTunedNotes)
{
    VstEventList list(0, 0x7FFFFFFF);
    VstTunedNoteEvent tuned{};
    tuned.type = kVstTunedNoteType;
    tuned.byteSize = sizeof tuned;
    tuned.pitch = 60;
    tuned.tuning = 12.5f;
    tuned.noteId = -1;
    list.add(reinterpret_cast<VstEvent*>(&tuned));
    // Changed after add; the copy still holds pitch 60, so the list copied the record.
    tuned.pitch = 0;
    auto* copy = reinterpret_cast<VstTunedNoteEvent*>(list.getEvents()->events[0]);
    EXPECT_EQ(copy->pitch, 60);
    EXPECT_EQ(copy->tuning, 12.5f);
    EXPECT_EQ(copy->byteSize, 36);
}

TEST(VstEventList, SysexDataIsCopiedIntoPooledBuffers)
{
    VstEventList list(0, 0x7FFFFFFF);
    Sysex ten(10);
    list.add(ten.asEvent());
    ASSERT_EQ(list.getNumEvents(), 1);
    const VstMidiSysexEvent& copy = sysexAt(list, 0);
    EXPECT_EQ(copy.dumpBytes, 10);
    EXPECT_EQ(copy.deltaFrames, 7);
    // A 10-byte dump gets a 32-byte buffer.
    EXPECT_EQ(list.dataBufferSize(0), 32);
    EXPECT_NE(copy.sysexDump, ten.bytes.data());
    EXPECT_EQ(std::memcmp(copy.sysexDump, ten.bytes.data(), 10), 0);
    const char* buffer = copy.sysexDump;

    list.clear();
    // After clear, record 0 holds no buffer, but the buffer stays pooled for the next sysex.
    EXPECT_EQ(list.dataBufferSize(0), 0);
    Sysex other(10);
    list.add(other.asEvent());
    EXPECT_EQ(sysexAt(list, 0).sysexDump, buffer);  // reused, not reallocated
    EXPECT_EQ(list.dataBufferSize(0), 32);

    list.clear();
    Sysex big(40);  // too big for the spare buffer: grown to 64 bytes
    list.add(big.asEvent());
    EXPECT_EQ(list.dataBufferSize(0), 64);
    EXPECT_EQ(std::memcmp(sysexAt(list, 0).sysexDump, big.bytes.data(), 40), 0);
}

TEST(VstEventList, SplitsDataLongerThanTheLargestPiece)
{
    struct Case {
        int length;
        std::vector<int> pieces;
    };
    // With pieces capped at 4 bytes, 10 splits as 4, 4, 2 and 8 as 4, 4 with no empty tail piece;
    // an empty dump still gives one record of 0 bytes.
    for (const Case& c : {Case{10, {4, 4, 2}}, Case{8, {4, 4}}, Case{3, {3}}, Case{0, {0}}}) {
        SCOPED_TRACE(c.length);
        VstEventList list(0, 4);
        Sysex sysex(c.length);
        list.add(sysex.asEvent());
        ASSERT_EQ(list.getNumEvents(), static_cast<int>(c.pieces.size()));
        int offset = 0;
        for (size_t p = 0; p < c.pieces.size(); ++p) {
            const VstMidiSysexEvent& piece = sysexAt(list, static_cast<int>(p));
            EXPECT_EQ(piece.type, kVstSysExType);
            EXPECT_EQ(piece.byteSize, 48);
            EXPECT_EQ(piece.dumpBytes, c.pieces[p]);
            if (c.pieces[p] > 0) {
                EXPECT_EQ(std::memcmp(piece.sysexDump, sysex.bytes.data() + offset, c.pieces[p]), 0);
            }
            offset += c.pieces[p];
        }
    }
}

TEST(VstEventList, RecordsChangeTypeAcrossBlocks)
{
    VstEventList list(0, 0x7FFFFFFF);
    Sysex sysex(5);
    list.add(sysex.asEvent());
    list.clear();
    VstMidiEvent e = midi(3);
    list.add(reinterpret_cast<VstEvent*>(&e));  // record 0 now MIDI: its buffer went to the pool
    list.add(sysex.asEvent());
    EXPECT_EQ(list.getEvents()->events[0]->type, kVstMidiType);
    // The MIDI record holds no data buffer, and the sysex added after it gets a 32-byte one in
    // record 1.
    EXPECT_EQ(list.dataBufferSize(0), 0);
    EXPECT_EQ(sysexAt(list, 1).dumpBytes, 5);
    EXPECT_EQ(list.dataBufferSize(1), 32);
}

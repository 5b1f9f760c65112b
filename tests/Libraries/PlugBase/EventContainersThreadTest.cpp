/*
 * Runs the rings against a second thread. It checks ResizingRingBuffer's growth against readers
 * that register before it or during it, a producer streaming against repeated drains, and
 * SpscRing's fixed capacity. GatedSlot lets a test hold a growth part-way: its default
 * constructor, reached while new slots are built, can block on a pair of semaphores.
 */
#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <semaphore>
#include <thread>

#include "Libraries/PlugBase/InternalMidiEvent.h"
#include "Libraries/PlugBase/ResizingRingBuffer.h"
#include "Libraries/PlugBase/SpscRing.h"

namespace {

// A slot type whose default construction (done only when the ring grows)
// can be held, so that a test can act while a growth is under way.
struct GatedSlot {
    // exchange clears the flag, so only the first default construction after arming blocks; later
    // ones, including drainAll's local slot, pass straight through.
    static inline std::atomic<bool> armed{false};
    static inline std::binary_semaphore entered{0};
    static inline std::binary_semaphore release{0};

    GatedSlot()
    {
        if (armed.exchange(false)) {
            entered.release();
            release.acquire();
        }
    }
    // Pushed values use this constructor, which never waits.
    GatedSlot(int v) : value(v) {}
    int value = -1;
};

std::vector<int> drainAll(ResizingRingBuffer<GatedSlot>& ring)
{
    std::vector<int> values;
    ResizingRingBuffer<GatedSlot>::ReaderProxy reader(ring);
    GatedSlot slot;
    while (reader.pop(slot)) values.push_back(slot.value);
    return values;
}

}  // namespace

TEST(ResizingRingBufferThread, ADrainRegisteredDuringGrowthReadsNothing)
{
    ResizingRingBuffer<GatedSlot> ring(32);
    for (int i = 0; i < 31; ++i) ring.push(GatedSlot(i));
    GatedSlot::armed = true;
    // The 32nd push starts a growth, which the gated constructor holds until release.
    std::thread producer([&] { ring.push(GatedSlot(31)); });
    GatedSlot::entered.acquire();  // the producer is growing the ring now
    // A drain that registers while the growth is held reads nothing, even though 31 events are
    // stored.
    EXPECT_TRUE(drainAll(ring).empty());
    GatedSlot::release.release();
    producer.join();
    std::vector<int> expected;
    for (int i = 0; i < 32; ++i) expected.push_back(i);
    EXPECT_EQ(drainAll(ring), expected);
}

TEST(ResizingRingBufferThread, GrowthWaitsForTheDrainInProgress)
{
    ResizingRingBuffer<InternalMidiEvent> ring(32);
    for (int i = 0; i < 31; ++i) ring.push(InternalMidiEvent{0x90, static_cast<uint8_t>(i), 1});
    auto reader = std::make_unique<ResizingRingBuffer<InternalMidiEvent>::ReaderProxy>(ring);
    std::atomic<bool> pushed{false};
    std::thread producer([&] {
        ring.push(InternalMidiEvent{0x90, 31, 1});
        pushed = true;
    });
    while (!ring.isGrowing()) std::this_thread::yield();
    EXPECT_FALSE(pushed.load());  // full ring, drain registered: the growth waits
    InternalMidiEvent event;
    ASSERT_TRUE(reader->pop(event));  // the waiting growth has not moved anything
    EXPECT_EQ(event[1], 0);
    // Destroying the registered reader lets the waiting growth go on.
    reader.reset();
    producer.join();
    EXPECT_TRUE(pushed.load());
    EXPECT_EQ(ring.slotCount(), 64u);
    ResizingRingBuffer<InternalMidiEvent>::ReaderProxy again(ring);
    // Event 0 was taken before the growth, so the grown ring holds 1..31.
    for (int i = 1; i < 32; ++i) {
        ASSERT_TRUE(again.pop(event));
        EXPECT_EQ(event[1], i);
    }
    EXPECT_FALSE(again.pop(event));
}

// A producer and a draining thread at full speed: nothing lost, order kept.
TEST(ResizingRingBufferThread, ProducerAndDrainerKeepEveryMessageInOrder)
{
    ResizingRingBuffer<InternalMidiEvent> ring(32);
    constexpr int kMessages = 20000;
    std::thread producer([&] {
        // Each counter value is split over two 7-bit data bytes, so the check compares it modulo
        // 16384.
        for (int i = 0; i < kMessages; ++i)
            ring.push(InternalMidiEvent{0xB0, static_cast<uint8_t>(i & 0x7F), static_cast<uint8_t>((i >> 7) & 0x7F)});
    });
    int next = 0;
    InternalMidiEvent event;
    while (next < kMessages) {
        // A new reader each pass, so a growth waiting on a registered drain can run between
        // passes.
        ResizingRingBuffer<InternalMidiEvent>::ReaderProxy reader(ring);
        while (reader.pop(event)) {
            ASSERT_EQ(event[1] | (event[2] << 7), next & 0x3FFF);
            ++next;
        }
    }
    producer.join();
}

TEST(SpscRingThread, EveryValueArrivesOnceAndInOrderAndAFullRingRefuses)
{
    SpscRing<int> ring(4);
    // Unlike the growing ring, all 4 slots hold values, and a fifth push is refused rather than
    // grown into.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(ring.push(i));
    EXPECT_FALSE(ring.push(4));
    int value = -1;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(ring.pop(value));
        EXPECT_EQ(value, i);
    }
    EXPECT_FALSE(ring.pop(value));

    constexpr int kValues = 20000;
    std::thread producer([&] {
        // The producer retries a refused push and the consumer retries an empty pop.
        for (int i = 0; i < kValues; ++i)
            while (!ring.push(i)) std::this_thread::yield();
    });
    for (int expected = 0; expected < kValues;) {
        if (!ring.pop(value)) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(value, expected);
        ++expected;
    }
    producer.join();
}

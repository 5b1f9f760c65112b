// Events the effect sends from other threads while the audio thread
// processes all arrive, each sender's in order, sysex bytes intact.

#include <thread>

#include "Libraries/vst3wrap/EventRing.h"
#include "tests/Libraries/vst3wrap/WrapFixture.h"

TEST(EventRing, ManyProducersOneConsumerLoseNothingUntilFull)
{
    EventRing<int> ring(1024);
    constexpr int kPerThread = 256;
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back([&ring, t] {
            for (int i = 0; i < kPerThread; ++i)
                while (!ring.push(t * 100000 + i)) std::this_thread::yield();
        });
    int last[4] = {-1, -1, -1, -1};
    int received = 0;
    while (received < 4 * kPerThread) {
        int v;
        if (!ring.pop(v)) continue;
        int t = v / 100000, i = v % 100000;
        EXPECT_EQ(i, last[t] + 1);
        last[t] = i;
        ++received;
    }
    for (auto& p : producers) p.join();
    int v;
    EXPECT_FALSE(ring.pop(v));
    EventRing<int> small(2);
    EXPECT_TRUE(small.push(1));
    EXPECT_TRUE(small.push(2));
    EXPECT_FALSE(small.push(3));  // full
}

TEST_F(WrapTest, EventsFromBackgroundThreadsReachTheHostInOrder)
{
    setup(64);
    std::atomic<bool> done{false};
    std::thread sender([this, &done] {
        for (int i = 0; i < 200; ++i) {
            VstMidiEvent m{};
            m.type = kVstMidiType;
            m.byteSize = sizeof m;
            m.midiData[0] = char(0xB1);
            m.midiData[1] = 1;
            m.midiData[2] = char(i % 128);
            VstEvents block{};
            block.numEvents = 1;
            block.events[0] = reinterpret_cast<VstEvent*>(&m);
            VST3Wrap::hostCallback(effect().getAeffect(), audioMasterProcessEvents, 0, 0, &block, 0);
            char bytes[] = {char(0xF0), 0x7D, char(i % 128), char(0xF7)};
            VstMidiSysexEvent s{};
            s.type = kVstSysExType;
            s.byteSize = sizeof s;
            s.dumpBytes = 4;
            s.sysexDump = bytes;
            block.events[0] = reinterpret_cast<VstEvent*>(&s);
            VST3Wrap::hostCallback(effect().getAeffect(), audioMasterProcessEvents, 0, 0, &block, 0);
            if (i % 16 == 0) std::this_thread::yield();
        }
        done = true;
    });
    std::vector<int> controllers, sysex;
    auto collect = [&](host::EventList& out) {
        for (const Event& e : out.events) {
            if (e.type == Event::kLegacyMIDICCOutEvent) controllers.push_back(e.midiCCOut.value);
            if (e.type == Event::kDataEvent) sysex.push_back(e.data.bytes[2]);
        }
    };
    while (!done) {
        host::EventList out;
        run(64, nullptr, &out);
        collect(out);
    }
    sender.join();
    for (int k = 0; k < 8; ++k) {
        host::EventList out;
        run(64, nullptr, &out);
        collect(out);
    }
    ASSERT_EQ(controllers.size(), 200u);
    ASSERT_EQ(sysex.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(controllers[size_t(i)], i % 128);
        EXPECT_EQ(sysex[size_t(i)], i % 128);
    }
}

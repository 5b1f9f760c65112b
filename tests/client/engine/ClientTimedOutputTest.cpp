// The client's timed-output path, driven as a host that places output by
// time drives it: MIDI stamped with sample positions, each block rendered
// through renderOffline (offline) or the worker thread following the
// master's transport (real time), and every event the client sends back
// placed by the host's answer to audioMasterTimeOfSamplePosition.
#include "Platform/os/Alerts.h"
#include "client/engine/TimedEvents.h"
#include "tests/client/engine/ClientHost.h"
#include "tests/client/engine/TestMaster.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace midiclient;

TEST(TimedEvents, TimeOrderKeepsArrivalOrderAtEqualTimes)
{
    TimedEvents list(4);
    auto at = [](std::int64_t position, int tag) {
        TimedMidi timed;
        timed.position = position;
        timed.event.midiData[1] = static_cast<char>(tag);
        return timed;
    };
    auto drain = [&](int count) {
        std::vector<int> tags;
        for (int i = 0; i < count && !list.empty(); ++i) {
            tags.push_back(list.front().event.midiData[1]);
            list.popFront();
        }
        return tags;
    };
    for (const auto& [position, tag] : std::vector<std::pair<int, int>>{{20, 1}, {10, 2}, {20, 3}, {10, 4}})
        EXPECT_TRUE(list.insert(at(position, tag)));
    EXPECT_FALSE(list.insert(at(5, 5)));  // full: refused, nothing moved
    EXPECT_EQ(drain(2), (std::vector<int>{2, 4}));
    // Room again, past the end of the ring.
    EXPECT_TRUE(list.insert(at(20, 6)));
    EXPECT_TRUE(list.insert(at(15, 7)));
    EXPECT_EQ(drain(4), (std::vector<int>{7, 1, 3, 6}));
}

namespace {

constexpr double kRate = 48000.0;
constexpr std::int64_t kBlock = 512;

// An event the client sent, where the host placed it on its timeline.
struct Placed {
    std::int64_t position;
    int status, key, value;
    int bend() const { return key | (value << 7); }
    bool noteOn(int k) const { return (status & 0xF0) == 0x90 && key == k && value > 0; }
    bool noteOff(int k) const { return ((status & 0xF0) == 0x80 || (status & 0xF0) == 0x90) && key == k && !value; }
};

struct TimedOutput : ::testing::Test, ClientFixture {
    TestMaster master;

    void SetUp() override
    {
        ASSERT_TRUE(master.loaded()) << "ORVIX_LIBRARY must name the built library";
        master.publishTwelveTet();
        polyBend();
        Alerts::getInstance().takeAll();
        plug.setThreadRunning(true);
        ClientHost::time.sampleRate = kRate;
        ClientHost::time.flags = kVstTransportPlaying;
    }

    // The host enters the block that starts at this sample position.
    void enter(std::int64_t first)
    {
        ClientHost::time.samplePos = static_cast<double>(first);
        master.transport(static_cast<double>(first), kRate, true);
    }
    // A timed MIDI event this many frames into the host's block.
    void timed(int status, int key, int value, int delta, int length = 0)
    {
        VstTimedMidiEvent event{};
        event.type = kVstTimedMidiType;
        event.byteSize = sizeof event;
        event.deltaFrames = delta;
        event.noteLength = length;
        event.midiData[0] = static_cast<char>(status);
        event.midiData[1] = static_cast<char>(key);
        event.midiData[2] = static_cast<char>(value);
        processOne(&event);
    }
    std::vector<Placed> placed(const std::vector<SentEvent>& sent)
    {
        std::vector<Placed> out;
        for (const SentEvent& e : sent) {
            EXPECT_EQ(e.type, kVstTimedMidiType);  // no VST 2 MIDI while timed output runs
            out.push_back(
                {static_cast<std::int64_t>(ClientHost::time.samplePos) + e.delta, e.bytes[0], e.bytes[1], e.bytes[2]});
        }
        return out;
    }
    // The offline render of the host's block.
    std::vector<Placed> render()
    {
        const auto first = static_cast<std::int64_t>(ClientHost::time.samplePos);
        plug.renderOffline(first, first + kBlock - 1, true);
        return placed(take());
    }
};

const Placed* find(const std::vector<Placed>& events, bool (Placed::*is)(int) const, int key)
{
    for (const Placed& e : events)
        if ((e.*is)(key)) return &e;
    return nullptr;
}

// The note-on of a key at a position, with the bend its channel got just before.
void expectNoteOn(const std::vector<Placed>& events, int key, std::int64_t position, int bend)
{
    const Placed* on = find(events, &Placed::noteOn, key);
    ASSERT_NE(on, nullptr) << "no note-on of key " << key;
    EXPECT_EQ(on->position, position) << "key " << key;
    const Placed* before = nullptr;
    for (const Placed* e = &events.front(); e != on; ++e)
        if (e->status == (0xE0 | (on->status & 0x0F))) before = e;
    ASSERT_NE(before, nullptr) << "no bend before key " << key;
    EXPECT_EQ(before->position, position);
    EXPECT_EQ(before->bend(), bend) << "key " << key;
}

void expectNoteOff(const std::vector<Placed>& events, int key, std::int64_t position, int channel)
{
    const Placed* off = find(events, &Placed::noteOff, key);
    ASSERT_NE(off, nullptr) << "no note-off of key " << key;
    EXPECT_EQ(off->position, position) << "key " << key;
    EXPECT_EQ(off->status & 0x0F, channel) << "key " << key;
}

int channelOf(const std::vector<Placed>& events, int key) { return find(events, &Placed::noteOn, key)->status & 0x0F; }

}  // namespace

TEST_F(TimedOutput, AnOfflineRenderPlacesEveryEventAtItsSamplePosition)
{
    const int centre = bendValue(0.0, 2, 2), sharp30 = bendValue(0.30, 2, 2);
    ClientHost::processLevel = kVstProcessLevelOffline;
    plug.updateOfflineMode();

    // Notes, one with a length (its end is queued) and one held long.
    enter(0);
    timed(0x90, 60, 100, 100, 1000);
    timed(0x90, 64, 90, 200, 5000);
    auto out = render();
    expectNoteOn(out, 60, 100, centre);
    expectNoteOn(out, 64, 200, centre);
    const int channel60 = channelOf(out, 60), channel64 = channelOf(out, 64);
    EXPECT_NE(channel60, channel64);

    enter(512);
    EXPECT_EQ(find(render(), &Placed::noteOff, 60), nullptr);

    // The master retunes mid-render (an automation of its tuning): later notes
    // play the new tuning. An event far ahead waits in the queue.
    master.detune(67, 30.0);
    master.publish();
    enter(1024);
    timed(0x90, 67, 100, 176);
    timed(0x90, 72, 80, 1976);
    out = render();
    expectNoteOff(out, 60, 1100, channel60);
    expectNoteOn(out, 67, 1200, sharp30);
    EXPECT_TRUE(Alerts::getInstance().takeAll().empty()) << "the alert waits for the end of the render";

    // A loop back to 512: the held note ends where the loop starts, the
    // queued event of the last pass is dropped.
    enter(512);
    timed(0x90, 62, 100, 88, 10000);
    out = render();
    expectNoteOff(out, 64, 512, channel64);
    expectNoteOn(out, 62, 600, centre);
    const int channel62 = channelOf(out, 62);

    // A flush ends the held note at the next block.
    plug.requestTimedFlush();
    enter(1024);
    out = render();
    expectNoteOff(out, 62, 1024, channel62);

    // An armed release ends held notes after two blocks of the master.
    enter(1536);
    timed(0x90, 65, 100, 10, 20000);
    out = render();
    const int channel65 = channelOf(out, 65);
    plug.armTimedRelease();
    enter(2048);
    EXPECT_EQ(find(render(), &Placed::noteOff, 65), nullptr);
    enter(2560);
    expectNoteOff(render(), 65, 2560, channel65);

    // Two sources: the later stop of the two counts, a third is not one.
    plug.setTimedSource(3500);
    plug.setTimedSource(3300);
    plug.setTimedSource(9999);
    enter(3072);
    timed(0x90, 69, 100, 28, 10000);
    timed(0x90, 71, 100, 478);
    out = render();
    expectNoteOn(out, 69, 3100, centre);
    expectNoteOff(out, 69, 3500, channelOf(out, 69));
    EXPECT_EQ(find(out, &Placed::noteOn, 71), nullptr);

    enter(3584);
    for (const Placed& e : render()) EXPECT_FALSE(e.noteOn(72) || e.noteOn(71)) << "dropped events stay dropped";

    // Back in real time: the tuning automation is reported once, by the
    // main thread.
    ClientHost::processLevel = kVstProcessLevelRealtime;
    plug.updateOfflineMode();
    plug.renderOffline(4096, 4096 + kBlock - 1, true);
    EXPECT_TRUE(Alerts::getInstance().takeAll().empty()) << "no alert from the audio thread";
    idle();
    plug.renderOffline(4608, 4608 + kBlock - 1, true);
    idle();
    const std::vector<Alert> alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Orvix MIDI Client");
    EXPECT_EQ(alerts[0].message,
              "Automation of tuning in Orvix Rareri detected during offline render.\n\nPlease select \"Real-Time "
              "Export\" to correctly render tuning automation changes when using Orvix MIDI Client as a MIDI insert "
              "effect.");
}

TEST_F(TimedOutput, AnOfflineRenderWithoutTuningChangesRaisesNoAlert)
{
    // A change before the render is not an automation during it.
    master.detune(67, 30.0);
    master.publish();
    ClientHost::processLevel = kVstProcessLevelOffline;
    plug.updateOfflineMode();
    for (std::int64_t first = 0; first < 4 * kBlock; first += kBlock) {
        enter(first);
        if (first == kBlock) timed(0x90, 67, 100, 5, 100);
        const auto out = render();
        if (first == kBlock) expectNoteOn(out, 67, kBlock + 5, bendValue(0.30, 2, 2));
    }
    ClientHost::processLevel = kVstProcessLevelRealtime;
    plug.updateOfflineMode();
    plug.renderOffline(4 * kBlock, 5 * kBlock - 1, true);
    idle();
    EXPECT_TRUE(Alerts::getInstance().takeAll().empty());
}

TEST_F(TimedOutput, TheWorkerFollowsTheMastersTransportAndThenTheHostsPosition)
{
    // The worker's clock stands still unless the test moves it.
    std::atomic<double> seconds{100.0};
    plug.setClock([&seconds] { return seconds.load(); });
    enter(48000);
    plug.renderOffline(48000, 48000 + kBlock - 1, true);  // real time: the path is active
    plug.startThread();

    // The master's transport is at 48000: a note 10 frames on goes in its
    // tick, its end (at 48490) once the transport reaches it.
    timed(0x90, 60, 100, 10, 480);
    auto out = placed(takeWhen([](const SentEvent& e) { return (e.status() & 0xF0) == 0x90; }));
    expectNoteOn(out, 60, 48010, bendValue(0.0, 2, 2));
    EXPECT_EQ(find(out, &Placed::noteOff, 60), nullptr);
    master.transport(48480, kRate, true);
    out = placed(takeWhen([](const SentEvent& e) { return (e.status() & 0xF0) == 0x80; }));
    ASSERT_NE(find(out, &Placed::noteOff, 60), nullptr);
    EXPECT_EQ(find(out, &Placed::noteOff, 60)->position, 48490);

    // The transport stops; the host's position runs on by the worker's clock:
    // 20 ms after 96000 the note at 96960 is due.
    master.transport(48480, kRate, false);
    plug.setHostPosition(96000);
    timed(0x90, 62, 100, 96960 - 48000);
    seconds.store(seconds.load() + 0.02);
    out = placed(takeWhen([](const SentEvent& e) { return (e.status() & 0xF0) == 0x90; }));
    expectNoteOn(out, 62, 96960, bendValue(0.0, 2, 2));
}

// Without a master, tuning messages received while the worker runs the
// timed step retune the client's own table. The library's table changes
// only under the dump lock, under which the timed step reads it
// (ThreadSanitizer checks the hand-over while the worker runs).
TEST(TimedTuningMessages, TheTimedStepReadsWhatTheAudioThreadReceived)
{
    ClientFixture host;
    Plug& plug = host.plug;
    plug.setThreadRunning(true);
    ClientHost::time.sampleRate = kRate;
    plug.renderOffline(0, kBlock - 1, true);  // real time: the path is active
    plug.startThread();

    // Single-note changes of key 60 to semitones 61 to 80, over and over.
    auto receive = [&host](int semitone) {
        std::vector<char> bytes{char(0xF0), 0x7F, 0x7F, 0x08, 0x02, 0x00, 0x01, 60, char(semitone), 0, 0, char(0xF7)};
        VstMidiSysexEvent event{};
        event.type = kVstSysExType;
        event.byteSize = sizeof event;
        event.dumpBytes = static_cast<int32_t>(bytes.size());
        event.sysexDump = bytes.data();
        host.processOne(&event);
    };
    for (int i = 0; i < 2000; ++i) receive(61 + i % 20);
    plug.stop();
    receive(72);
    plug.run();  // the timed step the worker would run next
    EXPECT_DOUBLE_EQ(plug.tunings().current[60], 440.0 * std::pow(2.0, (72 - 69) / 12.0));
}

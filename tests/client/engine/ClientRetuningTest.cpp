// The client with a master publishing through the shared tuning library:
// the retuning methods, stealing at the event level, MPE settings from RPN
// messages, the settings applier and random note streams without stuck notes.
#include "Platform/midiport/FakeMidiPorts.h"
#include "Libraries/PlugBase/MidiMap.h"
#include "Platform/os/Alerts.h"
#include "client/engine/TuningClient.h"
#include "tests/client/engine/ClientHost.h"
#include "tests/client/engine/TestMaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>

using namespace midiclient;

namespace {

struct Retuning : ::testing::Test, ClientFixture {
    TestMaster master;
    double seconds = 100.0;  // the effect's clock once a test takes it

    void SetUp() override
    {
        ASSERT_TRUE(master.loaded()) << "ORVIX_LIBRARY must name the built library";
        master.publishTwelveTet();
        block();
        take();
    }

    void retune()
    {
        master.publish();
        block();
        take();
    }
    // Update on with a Pitch Bend Throttle of 50 ms on the fixture's clock,
    // poly pitch bend, and key 60 held: its channel.
    int holdKeyWithUpdatesEvery50Ms()
    {
        plug.setClock([this] { return seconds; });
        set(kContinuousRetune, 1);
        set(kPBThrottle, 50);
        polyBend();
        midi(0x90, 60, 100);
        return take().back().status() & 0x0F;
    }
    // A block of one system-exclusive message from the host.
    void receiveSysex(std::vector<unsigned char>& message)
    {
        VstMidiSysexEvent event{};
        event.type = kVstSysExType;
        event.byteSize = sizeof event;
        event.dumpBytes = static_cast<int32_t>(message.size());
        event.sysexDump = reinterpret_cast<char*>(message.data());
        processOne(&event);
    }
    // The events sent since the last take are one note-off of this key with this status.
    void expectOneNoteOff(int status, int key)
    {
        const auto out = take();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].status(), status);
        EXPECT_EQ(out[0].bytes[1], key);
    }
};

bool noteOn(const SentEvent& e) { return (e.status() & 0xF0) == 0x90 && e.bytes[2] > 0; }
bool bendOn(const SentEvent& e, int channel) { return e.status() == (0xE0 | channel); }

}  // namespace

TEST_F(Retuning, PolyBendComesBeforeTheNoteAtTheSameTime)
{
    polyBend();
    master.detune(60, 14.0);
    retune();
    midi(0x90, 60, 100, 5);
    const auto out = take();
    ASSERT_EQ(out.size(), 2u);
    const int channel = out[0].status() & 0x0F;
    EXPECT_TRUE(bendOn(out[0], channel));
    EXPECT_EQ(out[0].bend(), 8765);
    EXPECT_EQ(out[1].status(), 0x90 | channel);
    EXPECT_EQ(out[1].bytes[1], 60);
    EXPECT_EQ(out[0].delta, 5);
    EXPECT_EQ(out[1].delta, 5);
}

// A master that retunes in the block of a note (a scale chosen on the beat
// of a chord) is heard on that note, whichever of the block's calls comes
// first.
TEST_F(Retuning, ANoteInTheBlockOfARetunePlaysTheNewTuning)
{
    polyBend();
    master.detune(60, 14.0);
    master.publish();
    midi(0x90, 60, 100, 5);
    block();
    const auto out = take();
    const auto note = std::find_if(out.begin(), out.end(), noteOn);
    ASSERT_NE(note, out.end());
    const int channel = note->status() & 0x0F;
    const auto bend = std::find_if(out.begin(), note, [&](const SentEvent& e) { return bendOn(e, channel); });
    ASSERT_NE(bend, note) << "no bend before the note";
    EXPECT_EQ(bend->bend(), 8765);
}

TEST_F(Retuning, NotePlusBendMovesToTheNearestKey)
{
    set(kRetuneType, 1);
    polyBend();
    master.detune(61, 80.0);
    retune();
    midi(0x90, 61, 100);
    const auto out = take();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].bytes[1], 0x4C);
    EXPECT_EQ(out[0].bytes[2], 0x39);
    EXPECT_EQ(out[1].bytes[1], 62);
    // Its note-off releases key 62 on the same channel.
    midi(0x80, 61, 0);
    const auto off = take();
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].status(), 0x80 | (out[1].status() & 0x0F));
    EXPECT_EQ(off[0].bytes[1], 62);
}

TEST_F(Retuning, FilteredNotesAreNotSent)
{
    polyBend();
    uint32_t words[64] = {};
    words[4 * 0 + 64 / 32] = 1u << (64 % 32);
    master.setNoteFilter(words);
    block();
    take();
    midi(0x90, 64, 100);
    EXPECT_TRUE(take().empty());
    midi(0x90, 65, 100);
    EXPECT_EQ(take().size(), 2u);
}

TEST_F(Retuning, IncomingWheelSpansTheWheelRanges)
{
    polyBend();
    set(kPBUpRange, 12);
    set(kPBDownRange, 12);
    EXPECT_DOUBLE_EQ(wheelSemitones(0, 12, 12), -12.0);
    EXPECT_DOUBLE_EQ(wheelSemitones(8192, 12, 12), 0.0);
    EXPECT_DOUBLE_EQ(wheelSemitones(16383, 12, 12), 12.0);
    set(kInstPBUpRange, 12);
    set(kInstPBDownRange, 12);
    block();
    midi(0x90, 60, 100);
    take();
    midi(0xE0, 0x7F, 0x7F);  // +12 on the wheel: the sounding channel bends fully up
    bool fullUp = false;
    for (const SentEvent& e : take()) fullUp = fullUp || ((e.status() & 0xF0) == 0xE0 && e.bend() == 16383);
    EXPECT_TRUE(fullUp);
}

TEST_F(Retuning, VstDetuneSendsTheCents)
{
    set(kRetuningMethod, kMethodVstDetune);
    master.detune(60, -40.0);
    master.detune(62, -70.0);
    retune();
    midi(0x90, 60, 100);
    auto out = take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes[1], 60);
    EXPECT_EQ(out[0].detune, -40);
    midi(0x80, 60, 0);
    EXPECT_EQ(plug.heldNoteCount(), 0);  // the note-off takes its held entry away
    take();

    set(kVSTDetuneTranspose, 1);
    midi(0x90, 62, 100);
    out = take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes[1], 61);
    EXPECT_EQ(out[0].detune, 30);
    midi(0x80, 62, 0);
    out = take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes[1], 61);
    EXPECT_EQ(plug.heldNoteCount(), 0);
}

TEST_F(Retuning, TunedNotesUnderTheAdapter)
{
    set(kRetuningMethod, kMethodVstDetune);
    master.detune(60, -40.0);
    retune();
    plug.setWrapperFlag(true);
    midi(0x90, 60, 100);
    midi(0x80, 60, 90);  // released with velocity 90
    const auto out = take();
    plug.setWrapperFlag(false);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].type, 9);
    EXPECT_EQ(out[0].byteSize, 36);
    EXPECT_NE(out[0].flags & static_cast<int>(0x80000000u), 0);
    EXPECT_FLOAT_EQ(out[0].tuning, -40.0f);
    EXPECT_FLOAT_EQ(out[0].velocity, 100 / 127.0f);
    EXPECT_EQ(out[0].noteId, -1);
    EXPECT_EQ(out[0].pitch, 60);
    EXPECT_EQ(out[1].type, 9);
    EXPECT_EQ(out[1].flags & static_cast<int>(0x80000000u), 0);
    EXPECT_EQ(out[1].pitch, 60);
    EXPECT_FLOAT_EQ(out[1].velocity, 90 / 127.0f);
}

// Without the adapter the note-off carries its release velocity in its own byte.
TEST_F(Retuning, VstDetuneNoteOffKeepsItsReleaseVelocity)
{
    set(kRetuningMethod, kMethodVstDetune);
    retune();
    midi(0x90, 60, 100);
    midi(0x80, 60, 90);
    const auto out = take();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].status(), 0x80);
    EXPECT_EQ(out[1].bytes[2], 90);
    EXPECT_EQ(out[1].noteOffVelocity, 90);
}

TEST_F(Retuning, Fb01NoteMessages)
{
    set(kRetuningMethod, kMethodFb01);
    master.detune(60, -30.0);
    master.detune(127, 250.0);  // beyond key 127's range
    retune();
    midi(0x91, 60, 100);
    auto out = take();
    ASSERT_EQ(out.size(), 1u);
    const std::vector<unsigned char> expected = {0xF0, 0x43, 0x75, 0x70, 0x11, 0x3B, 0x46, 0x64, 0xF7};
    EXPECT_EQ(out[0].sysex, expected);
    midi(0x81, 60, 0);
    out = take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].sysex[5], 0x3B);
    EXPECT_EQ(out[0].sysex[6], 0x46);
    EXPECT_EQ(out[0].sysex[7], 0);
    EXPECT_EQ(plug.heldNoteCount(), 0);

    midi(0x90, 127, 100);
    out = take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].sysex[6], 127);  // never a status byte
    midi(0x80, 127, 0);
    take();
}

TEST_F(Retuning, PolyStealingAtTheEventLevel)
{
    set(kRetuningMethod, kMethodMidiPB);
    set(kVoiceMode, kVoiceModePoly);
    set(kChanLo, 1);
    set(kChanHi, 3);
    set(kNotePriority, kPriorityLast);
    applySettings();
    midi(0x90, 60, 100);
    const auto first = take();
    ASSERT_EQ(first.size(), 2u);
    const int oldest = first[1].status() & 0x0F;
    midi(0x90, 62, 100);
    midi(0x90, 64, 100);
    take();
    midi(0x90, 65, 100);
    auto out = take();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].status(), 0x80 | oldest);
    EXPECT_EQ(out[0].bytes[1], 60);
    EXPECT_TRUE(bendOn(out[1], oldest));
    EXPECT_EQ(out[2].status(), 0x90 | oldest);
    EXPECT_EQ(out[2].bytes[1], 65);

    set(kNotePriority, kPriorityFirst);
    block();
    take();
    midi(0x90, 67, 100);
    EXPECT_TRUE(take().empty());
}

TEST_F(Retuning, MonoLowPriority)
{
    set(kRetuningMethod, kMethodMidiPB);
    set(kVoiceMode, kVoiceModeMono);
    set(kNotePriority, kPriorityLow);
    set(kChanLo, 0);
    applySettings();
    midi(0x90, 60, 100);
    take();
    midi(0x90, 62, 100);
    EXPECT_TRUE(take().empty());
    midi(0x90, 58, 100);
    const auto out = take();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].status(), 0x80);
    EXPECT_EQ(out[0].bytes[1], 60);
    EXPECT_EQ(out[2].status(), 0x90);
    EXPECT_EQ(out[2].bytes[1], 58);
    // Releasing 58 brings back the lowest held key, 60.
    midi(0x80, 58, 0);
    const auto back = take();
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].bytes[1], 58);
    EXPECT_EQ(back[2].status(), 0x90);
    EXPECT_EQ(back[2].bytes[1], 60);
}

TEST_F(Retuning, MpeSettingsFromRpnMessages)
{
    set(kRetuningMethod, kMethodMidiPB);
    set(kVoiceMode, kVoiceModeMPE);
    applySettings();
    midi(0xB0, 101, 0);
    midi(0xB0, 100, 6);
    midi(0xB0, 6, 15);
    EXPECT_EQ(std::lround(plug.getPlain(kMPEReceive)), 1);
    EXPECT_EQ(std::lround(plug.getPlain(kMPEZone)), 0);
    EXPECT_EQ(std::lround(plug.getPlain(kMPEVoices)), 15);
    EXPECT_FLOAT_EQ(plug.getPlain(kPBUpRange), 48.0f);
    EXPECT_FLOAT_EQ(plug.getPlain(kPBDownRange), 48.0f);
    applySettings();

    midi(0xB3, 100, 0);
    midi(0xB3, 101, 0);
    midi(0xB3, 6, 48);
    midi(0xB3, 38, 50);
    EXPECT_NEAR(plug.getPlain(kPBUpRange), 48.5f, 1e-3);
    EXPECT_NEAR(plug.getPlain(kPBDownRange), 48.5f, 1e-3);

    // The zone's master channel pitch bend passes unchanged.
    take();
    midi(0xE0, 0, 0x50);
    const auto out = take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].status(), 0xE0);
    EXPECT_EQ(out[0].bytes[2], 0x50);
}

// The parameter number and data entry of a pitch-bend sensitivity message
// hold across messages that are not control changes, on any channel; another
// control change, on its channel or another, ends the message.
TEST_F(Retuning, OnlyControlChangesInterruptAnRpnMessage)
{
    set(kRetuningMethod, kMethodMidiPB);
    set(kVoiceMode, kVoiceModeMPE);
    set(kMPEReceive, 1);
    set(kMPEVoices, 15);
    applySettings();
    // 48 semitones and 50 cents on member channel 2.
    const int rpn[4][3] = {{0xB1, 101, 0}, {0xB1, 100, 0}, {0xB1, 6, 48}, {0xB1, 38, 50}};
    struct Case {
        const char* what;
        int between;  // the message comes after this many of the RPN's
        int bytes[3];
        float range;
    };
    const Case cases[] = {
        {"note-on, same channel", 1, {0x91, 60, 100}, 48.5f},
        {"note-off, other channel", 2, {0x82, 60, 0}, 48.5f},
        {"pitch bend, other channel", 3, {0xE3, 0, 0x40}, 48.5f},
        {"channel pressure, same channel", 2, {0xD1, 40, 0}, 48.5f},
        {"program change, same channel", 1, {0xC1, 5, 0}, 48.5f},
        {"system real time", 3, {0xF8, 0, 0}, 48.5f},
        {"other controller, same channel", 1, {0xB1, 7, 100}, 2.0f},
        {"other controller, other channel", 2, {0xB2, 74, 64}, 2.0f},
        {"other controller before the cents", 3, {0xB1, 1, 0}, 48.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set(kPBUpRange, 2);
        set(kPBDownRange, 2);
        for (int i = 0; i < 4; ++i) {
            if (i == c.between) midi(c.bytes[0], c.bytes[1], c.bytes[2]);
            midi(rpn[i][0], rpn[i][1], rpn[i][2]);
        }
        EXPECT_NEAR(plug.getPlain(kPBUpRange), c.range, 1e-3);
        EXPECT_NEAR(plug.getPlain(kPBDownRange), c.range, 1e-3);
        midi(0x81, 60, 0);
        take();
    }
}

TEST_F(Retuning, EnteringAndLeavingMpeConfiguresTheInstrument)
{
    polyBend();
    midi(0x90, 60, 100);
    take();
    set(kVoiceMode, kVoiceModeMPE);
    set(kMPEVoices, 15);
    block();
    midi(0xFE, 0, 0);
    auto out = take();
    ASSERT_GE(out.size(), 21u);
    EXPECT_EQ(out[0].status() & 0xF0, 0x80);
    EXPECT_EQ(out[0].bytes[1], 60);
    for (int c = 0; c < 16; ++c) EXPECT_EQ(out[1 + c].status(), 0xE0 | c);
    const unsigned char config[4][3] = {{0xB0, 121, 0}, {0xB0, 100, 6}, {0xB0, 101, 0}, {0xB0, 6, 15}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(0, std::memcmp(out[17 + i].bytes, config[i], 3)) << i;

    set(kVoiceMode, kVoiceModePoly);
    block();
    midi(0xFE, 0, 0);
    out = take();
    std::vector<std::tuple<int, int, int>> controllers;
    for (const SentEvent& e : out)
        if ((e.status() & 0xF0) == 0xB0) controllers.emplace_back(e.status(), e.bytes[1], e.bytes[2]);
    const std::vector<std::tuple<int, int, int>> leaving = {{0xB0, 121, 0}, {0xB0, 100, 6}, {0xB0, 101, 0},
                                                            {0xB0, 6, 0},   {0xBF, 121, 0}, {0xBF, 100, 6},
                                                            {0xBF, 101, 0}, {0xBF, 6, 0}};
    EXPECT_EQ(controllers, leaving);
}

// The learned Bypass controller hands its whole block to the learn map: the
// block's other learned controllers take effect with it, bypassed or not.
TEST_F(Retuning, TheBypassControllerAppliesItsBlocksLearnedControllers)
{
    MidiMap& map = MidiMap::instance();
    map.assign(kBypass, 20);
    map.assign(kPBThrottle, 21);
    for (const int bypassed : {0, 1}) {
        set(kBypass, static_cast<float>(bypassed));
        block();
        take();
        VstMidiEvent throttle{}, bypass{};
        for (auto [event, controller, value] :
             {std::tuple{&throttle, 21, 30 + bypassed}, std::tuple{&bypass, 20, 127 * (1 - bypassed)}}) {
            event->type = kVstMidiType;
            event->byteSize = sizeof(VstMidiEvent);
            event->midiData[0] = static_cast<char>(0xB0);
            event->midiData[1] = static_cast<char>(controller);
            event->midiData[2] = static_cast<char>(value);
        }
        VstEvents events{};
        events.numEvents = 2;
        events.events[0] = reinterpret_cast<VstEvent*>(&throttle);
        events.events[1] = reinterpret_cast<VstEvent*>(&bypass);
        plug.processEvents(&events);
        EXPECT_EQ(plug.getParameter(kBypass) > 0.5f, bypassed == 0) << bypassed;
        EXPECT_FLOAT_EQ(plug.getParameter(kPBThrottle), MidiMap::controllerValue(30 + bypassed)) << bypassed;
    }
    map.forgetParameter(kBypass);
    map.forgetParameter(kPBThrottle);
}

TEST_F(Retuning, AMasterLeavingMidNoteReleasesItsNotes)
{
    polyBend();
    midi(0x90, 60, 100);
    midi(0x90, 64, 100);
    take();
    master.deregisterMaster();
    block();
    int offs = 0;
    for (const SentEvent& e : take()) offs += (e.status() & 0xF0) == 0x80;
    EXPECT_EQ(offs, 2);
    for (int k = 0; k < 128; ++k) EXPECT_EQ(plug.soundingChannels(k), 0) << k;
    // Without a master the notes pass unchanged, and a note that went out then
    // still gets its note-off after the master is back.
    midi(0x90, 67, 100);
    auto out = take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].status(), 0x90);
    master.publish();
    block();
    take();
    midi(0x80, 67, 0);
    expectOneNoteOff(0x80, 67);
}

TEST_F(Retuning, BadLibraryEntriesReadAsTwelveTet)
{
    polyBend();
    master.table[60] = 0.0;
    master.table[61] = std::nan("");
    retune();
    midi(0x90, 60, 100);
    midi(0x90, 61, 100);
    for (const SentEvent& e : take())
        if ((e.status() & 0xF0) == 0xE0) {
            EXPECT_EQ(e.bend(), 8192);
        }
}

// MPE Voices changed on another thread while blocks run: every change of
// the channel set reaches the instrument as an MPE configuration message, the
// last one with the last count, and nothing races (run under the thread
// sanitizer too).
TEST_F(Retuning, MpeVoicesChangedWhileBlocksRun)
{
    set(kRetuningMethod, kMethodMidiPB);
    set(kVoiceMode, kVoiceModeMPE);
    applySettings();
    std::atomic<bool> done{false};
    std::thread editController([&] {
        for (int i = 0; i < 500; ++i) set(kMPEVoices, static_cast<float>(3 + i % 5));
        done = true;
    });
    while (!done) {
        midi(0xFE, 0, 0);  // the event road takes a new channel set over
        block();
        take();
    }
    editController.join();
    set(kMPEVoices, 9);
    midi(0xFE, 0, 0);
    block();
    int last = -1;
    for (const SentEvent& e : take())
        if (e.status() == 0xB0 && e.bytes[1] == 6) last = e.bytes[2];
    EXPECT_EQ(last, 9);
}

// A channel set that a block's events take over cuts the notes sounding
// before those events, not after them: a new note on a released key and
// channel keeps sounding, with its bend.
TEST_F(Retuning, ANewChannelSetCutsTheOldNotesBeforeTheBlocksEvents)
{
    polyBend();
    master.detune(60, 14.0);
    retune();
    midi(0x90, 60, 100);
    ASSERT_EQ(take().back().status(), 0x90);
    set(kChanHi, 0);  // channel 1 alone
    midi(0x90, 60, 100, 5);
    const auto out = take();
    const auto off = std::find_if(out.begin(), out.end(), [](const SentEvent& e) { return e.status() == 0x80; });
    ASSERT_NE(off, out.end());
    EXPECT_EQ(off->bytes[1], 60);
    EXPECT_EQ(off->delta, 5);
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end(), [](auto& a, auto& b) { return a.delta < b.delta; }));
    EXPECT_EQ(out.back().status(), 0x90);
    midi(0x80, 60, 0);
}

// ---- Note-offs end only their own notes ----------------------------------------------------------

TEST_F(Retuning, StrayNoteOffsLeaveOtherNotesAlone)
{
    polyBend();
    set(kChanLo, 3);
    set(kChanHi, 6);
    applySettings();
    midi(0x95, 60, 100);
    auto on = take();
    ASSERT_EQ(on.size(), 2u);
    const int output = on[1].status() & 0x0F;
    midi(0x82, 60, 0);  // nothing of channel 3 is held
    EXPECT_TRUE(take().empty());
    // The same key on another input channel is another note.
    midi(0x92, 60, 100);
    on = take();
    ASSERT_EQ(on.size(), 2u);
    const int second = on[1].status() & 0x0F;
    ASSERT_NE(second, output);
    midi(0x82, 60, 0);
    expectOneNoteOff(0x80 | second, 60);
    midi(0x85, 60, 0);
    expectOneNoteOff(0x80 | output, 60);
    EXPECT_EQ(plug.soundingChannels(60), 0);
}

TEST_F(Retuning, ANotePlayedWithoutAMasterEndsAloneAfterItCame)
{
    polyBend();
    master.deregisterMaster();
    block();
    midi(0x92, 60, 100);  // passes unchanged
    take();
    master.publish();
    block();
    take();
    midi(0x95, 60, 100);
    const auto on = take();
    ASSERT_EQ(on.size(), 2u);
    const int output = on[1].status() & 0x0F;
    midi(0x82, 60, 0);
    expectOneNoteOff(0x82, 60);
    midi(0x85, 60, 0);
    expectOneNoteOff(0x80 | output, 60);
    EXPECT_EQ(plug.soundingChannels(60), 0);
}

TEST_F(Retuning, ForceMonoReleaseOfAStolenNoteSparesTheSharedOutputKey)
{
    set(kRetuningMethod, kMethodMidiPB);
    set(kVoiceMode, kVoiceModeMono);
    set(kForceMono, 1);
    set(kRetuneType, 1);  // Note + PB
    set(kNotePriority, kPriorityLast);
    set(kChanLo, 0);
    applySettings();
    master.detune(61, -80.0);  // nearest key 60
    retune();
    midi(0x90, 60, 100);
    midi(0x90, 61, 100);  // takes over, on output key 60 as well
    auto out = take();
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(noteOn(out.back()));
    EXPECT_EQ(out.back().bytes[1], 60);
    midi(0x80, 60, 0);  // its note was ended when it was stolen
    EXPECT_TRUE(take().empty());
    midi(0x80, 61, 0);
    expectOneNoteOff(0x80, 60);
}

// Mono without Force Mono: a second press of a held key plays the key that
// press played before, even when the tuning since moved that key's nearest
// key; its note-off releases the key it sent.
TEST_F(Retuning, LegatoRepressAfterARetuneReleasesTheKeyItSent)
{
    set(kRetuningMethod, kMethodMidiPB);
    set(kVoiceMode, kVoiceModeMono);
    set(kForceMono, 0);
    set(kRetuneType, 1);  // Note + PB
    set(kNotePriority, kPriorityLow);
    set(kChanLo, 0);
    applySettings();
    midi(0x90, 60, 100);
    midi(0x90, 62, 100);  // above the sounding key: played at once, without a note-off
    auto out = take();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().status(), 0x90);
    EXPECT_EQ(out.back().bytes[1], 62);
    master.detune(62, 80.0);  // nearest key 63 from now on
    retune();
    midi(0x91, 62, 100);  // the same key from another input channel
    out = take();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().status(), 0x90);
    EXPECT_EQ(out.back().bytes[1], 62);
    midi(0x81, 62, 0);
    expectOneNoteOff(0x80, 62);
    EXPECT_EQ(plug.soundingChannels(63), 0);
}

// Offline, a held note that takes over again glides on host time, as the block does.
TEST_F(Retuning, OfflineMonoHandBackGlidesOnHostTime)
{
    set(kRetuningMethod, kMethodMidiPB);
    set(kVoiceMode, kVoiceModeMono);
    set(kForceMono, 0);
    set(kChanLo, 0);
    set(kInstPBUpRange, 12);
    set(kInstPBDownRange, 12);
    set(kGlideTriggerMode, kGlideLegato);
    set(kGlideTime, 0.1f);
    set(kPBThrottle, 1);
    ClientHost::processLevel = kVstProcessLevelOffline;
    ClientHost::time.samplePos = 480000;
    plug.updateOfflineMode();
    applySettings();
    midi(0x90, 60, 100);
    for (int i = 0; i < 150; ++i) block();
    midi(0x90, 64, 100);
    for (int i = 0; i < 150; ++i) block();
    take();
    midi(0x80, 64, 0);  // back to 60, gliding down from 64
    int lastBend = -1;
    for (int i = 0; i < 150; ++i) {  // 0.2 s of host time
        block();
        for (const SentEvent& e : take())
            if (e.status() == 0xE0) lastBend = e.bend();
    }
    EXPECT_EQ(lastBend, 8192);
    midi(0x80, 60, 0);
}

// Offline, a host loop that takes host time back before a running glide's
// start ends the glide: the held note bends to its own pitch, not held at the
// glide's start until host time comes round again.
TEST_F(Retuning, OfflineGlideEndsWhenHostTimeGoesBack)
{
    set(kRetuningMethod, kMethodMidiPB);
    set(kVoiceMode, kVoiceModeMono);
    set(kForceMono, 0);
    set(kChanLo, 0);
    set(kInstPBUpRange, 12);
    set(kInstPBDownRange, 12);
    set(kGlideTriggerMode, kGlideLegato);
    set(kGlideTime, 1.0f);
    set(kPBThrottle, 1);
    ClientHost::processLevel = kVstProcessLevelOffline;
    ClientHost::time.samplePos = 10 * 48000;
    plug.updateOfflineMode();
    applySettings();
    midi(0x90, 60, 100);
    midi(0x90, 64, 100);  // glides up from 60 over 1 s
    block();
    take();
    ClientHost::time.samplePos = 2 * 48000;
    int lastBend = -1;
    for (int i = 0; i < 4; ++i) {
        block();
        for (const SentEvent& e : take())
            if (e.status() == 0xE0) lastBend = e.bend();
    }
    EXPECT_EQ(lastBend, 8192);
    midi(0x80, 64, 0);
    midi(0x80, 60, 0);
}

namespace {

// Legato glides of 1 s over bend ranges of 12, on the fixture's clock.
struct Legato : Retuning {
    void play(int voiceMode, int forceMono, int priority)
    {
        plug.setClock([this] { return seconds; });
        set(kRetuningMethod, kMethodMidiPB);
        set(kVoiceMode, static_cast<float>(voiceMode));
        set(kForceMono, static_cast<float>(forceMono));
        set(kNotePriority, static_cast<float>(priority));
        set(kChanLo, 0);
        set(kChanHi, 3);
        set(kInstPBUpRange, 12);
        set(kInstPBDownRange, 12);
        set(kGlideTriggerMode, kGlideLegato);
        set(kGlideTime, 1.0f);
        applySettings();
    }
    // The last bend sent since the last take (-1: none).
    int lastBend()
    {
        int bend = -1;
        for (const SentEvent& e : take())
            if ((e.status() & 0xF0) == 0xE0) bend = e.bend();
        return bend;
    }
    void glideEnds()
    {
        seconds += 2.0;
        block();
        take();
    }
};

// Key 64 glides in from 4 semitones below: trunc(-4 x 8192 / 12 + 8192); a
// glide down to 60 starts 4 semitones above: trunc(4 x 8191 / 12 + 8192).
constexpr int kFromBelow = 5461, kFromAbove = 10922, kNoGlide = 8192;

}  // namespace

// Legato glides from one note to the next only while another note is held:
// in Mono over an overlapping press and over the hand-back to the held note,
// in Poly over an overlapping press. A press with nothing held jumps.
TEST_F(Legato, GlidesWhileAnotherNoteIsHeld)
{
    struct Case {
        int voiceMode;
        int forceMono;
        int handBackBend;  // -1: none
    };
    const Case cases[] = {{kVoiceModeMono, 0, kFromAbove}, {kVoiceModeMono, 1, kFromAbove}, {kVoiceModePoly, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.voiceMode << ", Force Mono " << c.forceMono);
        play(c.voiceMode, c.forceMono, kPriorityLast);
        midi(0x90, 60, 100);
        take();
        glideEnds();
        midi(0x90, 64, 100);
        EXPECT_EQ(lastBend(), kFromBelow) << "overlapping press";
        glideEnds();
        midi(0x80, 64, 0);
        EXPECT_EQ(lastBend(), c.handBackBend) << "hand-back";
        glideEnds();
        midi(0x80, 60, 0);
        take();
        midi(0x90, 64, 100);
        EXPECT_EQ(lastBend(), kNoGlide) << "press with nothing held";
        midi(0x80, 64, 0);
        take();
    }
}

// Poly: a stolen voice's key and a note no channel took stay held until
// their note-offs, so a press over the one note left still glides.
TEST_F(Legato, StolenAndDroppedNotesCountAsHeldInPoly)
{
    for (const int priority : {kPriorityLast, kPriorityFirst}) {
        SCOPED_TRACE(testing::Message() << "priority " << priority);
        play(kVoiceModePoly, 0, priority);
        for (const int key : {60, 62, 64, 66, 67}) midi(0x90, key, 100);  // four channels: 67 steals or is dropped
        for (const int key : {60, 62, 64, 66}) midi(0x80, key, 0);
        take();
        glideEnds();
        midi(0x90, 71, 100);  // 67 is still held
        const int bend = lastBend();
        EXPECT_NE(bend, kNoGlide);
        EXPECT_NE(bend, -1);
        if (priority == kPriorityLast) {
            EXPECT_EQ(bend, kFromBelow);
        }
        midi(0x80, 71, 0);
        midi(0x80, 67, 0);
        take();
        glideEnds();
    }
}

// Poly: a key pressed twice and released once is held no longer, so the
// next press with nothing held jumps.
TEST_F(Legato, AKeyPressedTwiceEndsWithItsOneNoteOff)
{
    play(kVoiceModePoly, 0, kPriorityLast);
    midi(0x90, 60, 100);
    midi(0x90, 60, 100);
    midi(0x80, 60, 0);
    take();
    glideEnds();
    midi(0x90, 64, 100);
    EXPECT_EQ(lastBend(), kNoGlide);
    midi(0x80, 64, 0);
    take();
}

// Mono: a note that Note Priority keeps silent is held all the same.
TEST_F(Legato, ANoteThePriorityKeepsSilentCountsAsHeld)
{
    play(kVoiceModeMono, 0, kPriorityHigh);
    midi(0x90, 60, 100);
    midi(0x90, 56, 100);  // below the sounding key: silent
    midi(0x80, 56, 0);
    take();
    glideEnds();
    midi(0x90, 64, 100);  // 60 is still held
    EXPECT_EQ(lastBend(), kFromBelow);
    midi(0x80, 64, 0);
    midi(0x80, 60, 0);
    take();
}

// Rolled chords (each note 4 ms after the one before, none on a block's
// first frame) under Poly, glides of 200 ms always, Glide Curve -50 %, beside a
// 19-EDO master, on the fixture's clock in blocks of 128 frames. A note's
// glide starts at its own time, after the clock of the block it came in. Keys
// 81 to 87: every 19-EDO pitch among them lies below every one's 12-TET pitch,
// so wherever a glide stands, a centre bend would be a note at its 12-TET pitch.
TEST_F(Retuning, RolledChordsGlideInTuneAtEveryNoteTime)
{
    plug.setClock([this] { return seconds; });
    set(kRetuningMethod, kMethodMidiPB);
    set(kVoiceMode, kVoiceModePoly);
    set(kChanLo, 0);
    set(kChanHi, 15);
    set(kInstPBUpRange, 12);
    set(kInstPBDownRange, 12);
    set(kGlideTriggerMode, kGlideAlways);
    set(kGlideTime, 0.2f);
    set(kGlideCurve, -50);
    set(kPBThrottle, 1);
    applySettings();
    master.equalDivisions(19);
    retune();

    struct Timed {
        int frame, status, key;
    };
    std::vector<Timed> events;
    const int chords[][3] = {{81, 84, 87}, {82, 85, 86}, {87, 83, 81}, {84, 86, 82}};
    constexpr int kChordFrames = 4800, kRoll = 192, kFirst = 37;  // 100 ms, 4 ms
    for (int c = 0; c < 4; ++c) {
        const int start = kFirst + c * kChordFrames;
        for (int i = 0; i < 3; ++i) events.push_back({start + i * kRoll, 0x90, chords[c][i]});
        for (int i = 0; i < 3; ++i) events.push_back({start + kChordFrames - 1, 0x80, chords[c][i]});
    }
    constexpr int kBlock = 128;
    const double start = seconds;
    int bends = 0;  // sent to channels that sound a note
    bool sounding[16] = {};
    std::size_t next = 0;
    for (int at = 0; next < events.size(); at += kBlock) {
        seconds = start + at / 48000.0;
        for (; next < events.size() && events[next].frame < at + kBlock; ++next)
            midi(events[next].status, events[next].key, events[next].status == 0x90 ? 100 : 0, events[next].frame - at);
        block(kBlock);
        for (const SentEvent& e : take()) {
            const int kind = e.status() & 0xF0, channel = e.status() & 0x0F;
            if (kind == 0x90 || kind == 0x80) sounding[channel] = kind == 0x90 && e.bytes[2] > 0;
            if (kind != 0xE0 || !sounding[channel]) continue;
            ++bends;
            EXPECT_NE(e.bend(), 8192) << "channel " << channel << " at frame " << at;
        }
    }
    EXPECT_GT(bends, 100);
}

// ---- Random streams -----------------------------------------------------------------------------

namespace {

// The instrument's view: which (channel, key) pairs sound.
struct Instrument {
    std::set<std::pair<int, int>> sounding;
    int noteOns = 0;
    void take(const std::vector<SentEvent>& events)
    {
        for (const SentEvent& e : events) {
            int channel = -1, key = -1;
            bool on = false;
            if (e.type == kVstMidiType && (e.status() & 0xE0) == 0x80) {
                channel = e.status() & 0x0F;
                key = e.bytes[1];
                on = (e.status() & 0xF0) == 0x90 && e.bytes[2] > 0;
            } else if (e.type == kVstSysExType && e.sysex.size() == 9 && e.sysex[1] == 0x43) {
                channel = e.sysex[4] & 0x0F;
                key = e.sysex[5];
                on = e.sysex[7] > 0;
            } else {
                continue;
            }
            if (on) {
                sounding.insert({channel, key});
                ++noteOns;
            } else {
                sounding.erase({channel, key});
            }
        }
    }
};

struct StreamCase {
    int method;
    bool usePB;
    int mode;
    bool forceMono;
    int priority;
    bool mpeReceive;
    bool notePlusBend;
};

}  // namespace

TEST_F(Retuning, RandomNoteStreamsLeaveNothingSounding)
{
    std::mt19937 random(1234);
    for (int k = 0; k < 128; ++k) master.detune(k, std::uniform_real_distribution<double>(-90.0, 90.0)(random));
    retune();

    std::vector<StreamCase> cases;
    for (int method = 0; method < 5; ++method)
        for (int usePB = 0; usePB < (method == kMethodMtsSysex ? 2 : 1); ++usePB)
            for (int mode = 0; mode < 3; ++mode)
                for (int force = 0; force < 2; ++force)
                    for (int priority = 0; priority < 4; ++priority)
                        for (int receive = 0; receive < (mode == kVoiceModeMPE ? 2 : 1); ++receive)
                            cases.push_back({method, usePB != 0, mode, force != 0, priority, receive != 0,
                                             (priority + force) % 2 == 1});

    for (const StreamCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "method " << c.method << " pb " << c.usePB << " mode " << c.mode << " force " << c.forceMono
                     << " priority " << c.priority << " receive " << c.mpeReceive << " note+pb " << c.notePlusBend);
        set(kRetuningMethod, static_cast<float>(c.method));
        set(kSysexPB, c.usePB ? 1.0f : 0.0f);
        set(kAutoSendSysex, kAutoSendOff);
        set(kVoiceMode, static_cast<float>(c.mode));
        set(kForceMono, c.forceMono ? 1.0f : 0.0f);
        set(kNotePriority, static_cast<float>(c.priority));
        set(kMPEReceive, c.mpeReceive ? 1.0f : 0.0f);
        set(kRetuneType, c.notePlusBend ? 1.0f : 0.0f);
        set(kChanLo, c.mode == kVoiceModeMono ? 2.0f : 1.0f);
        set(kChanHi, 5);
        applySettings();
        plug.requestPanic(1);
        block();
        Instrument instrument;
        take();

        std::set<std::pair<int, int>> down;
        for (int step = 0; step < 400; ++step) {
            const int action = std::uniform_int_distribution<int>(0, 10)(random);
            const int channel = std::uniform_int_distribution<int>(0, c.mode == kVoiceModeMPE ? 15 : 3)(random);
            const int key = std::uniform_int_distribution<int>(48, 72)(random);
            const int delta = std::uniform_int_distribution<int>(0, 63)(random);
            if (action < 5 && !down.count({channel, key})) {
                down.insert({channel, key});
                midi(0x90 | channel, key, 100, delta);
            } else if (action < 8 && !down.empty()) {
                auto it = down.begin();
                std::advance(it, std::uniform_int_distribution<size_t>(0, down.size() - 1)(random));
                const auto [ch, k] = *it;
                down.erase(it);
                if (action == 7)
                    midi(0x90 | ch, k, 0, delta);  // a note-on with velocity 0 is a note-off
                else
                    midi(0x80 | ch, k, 64, delta);
            } else if (action == 8) {
                midi(0xE0 | channel, delta, std::uniform_int_distribution<int>(0, 127)(random), delta);
            } else if (action == 10 && !down.empty()) {
                // A stray note-off: a key held on another channel, released on this one.
                auto it = down.begin();
                std::advance(it, std::uniform_int_distribution<size_t>(0, down.size() - 1)(random));
                if (!down.count({channel, it->second})) midi(0x80 | channel, it->second, 0, delta);
            } else {
                block();
            }
            instrument.take(take());
        }
        for (const auto& [ch, k] : down) midi(0x80 | ch, k, 0);
        block();
        instrument.take(take());
        EXPECT_GT(instrument.noteOns, 0);
        EXPECT_TRUE(instrument.sounding.empty()) << instrument.sounding.size() << " notes stuck";
        for (int k = 0; k < 128; ++k) ASSERT_EQ(plug.soundingChannels(k), 0) << "key " << k;
    }
}

// ---- Exact cents and dumps ---------------------------------------------------------------------

TEST_F(Retuning, ExactCentsSurviveTruncation)
{
    set(kRetuningMethod, kMethodFb01);
    master.detune(60, 30.0);
    master.detune(62, -40.0);
    retune();
    midi(0x90, 60, 100);
    auto out = take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].sysex[5], 60);
    EXPECT_EQ(out[0].sysex[6], 30);
    midi(0x80, 60, 0);
    set(kRetuningMethod, kMethodVstDetune);
    block();
    take();
    midi(0x90, 62, 100);
    out = take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].detune, -40);
}

namespace {

std::vector<std::vector<unsigned char>> sysexOf(const std::vector<SentEvent>& events)
{
    std::vector<std::vector<unsigned char>> out;
    for (const SentEvent& e : events)
        if (e.type == kVstSysExType) out.push_back(e.sysex);
    return out;
}

}  // namespace

TEST_F(Retuning, MtsAutoSendDumpsOnARetune)
{
    set(kRetuningMethod, kMethodMtsSysex);
    set(kSysexMode, kSysexSingleNote);
    set(kSingleLimit, 1);
    set(kAutoSendSysex, kAutoSendOn);
    block();
    take();
    master.detune(61, 50.0);
    master.detune(64, -10.0);
    master.publish();
    block();
    const auto dumps = sysexOf(take());
    ASSERT_EQ(dumps.size(), 2u);  // one message per changed key
    const std::vector<unsigned char> key61 = {0xF0, 0x7F, 0x00, 0x08, 0x02, 0x00, 0x01, 61, 61, 0x40, 0x00, 0xF7};
    EXPECT_EQ(dumps[0], key61);
    EXPECT_EQ(dumps[1][7], 64);
    // Notes pass unchanged with this method.
    midi(0x90, 61, 100);
    const auto out = take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes[1], 61);
    midi(0x80, 61, 0);
    EXPECT_EQ(plug.heldNoteCount(), 0);
}

TEST_F(Retuning, ALongSystemExclusiveMessagePassesWhole)
{
    std::vector<unsigned char> message(3000, 0x11);
    message.front() = 0xF0;
    message.back() = 0xF7;
    receiveSysex(message);
    block();
    EXPECT_EQ(sysexOf(take()), (std::vector<std::vector<unsigned char>>{message}));
}

// With the library there but no master, the client plays its own table: a
// bulk dump it receives retunes it and names its scale.
TEST_F(Retuning, ABulkDumpReceivedWithoutAMasterRetunesTheClient)
{
    master.deregisterMaster();
    block();
    std::vector<unsigned char> dump = {0xF0, 0x7E, 0x7F, 0x08, 0x01, 0x00, 'X'};
    dump.resize(dump.size() + 15, 0);
    for (int key = 0; key < 128; ++key) dump.insert(dump.end(), {static_cast<unsigned char>(key), 0, 0});
    dump[22 + 3 * 69] = 0x46;  // key 69 sounds as key 70
    dump.insert(dump.end(), {0x00, 0xF7});
    receiveSysex(dump);
    block();
    EXPECT_NEAR(plug.tunings().current[69], 440.0 * std::pow(2.0, 1.0 / 12.0), 1e-9);
    EXPECT_NEAR(plug.tunings().current[68], 440.0 * std::pow(2.0, -1.0 / 12.0), 1e-9);
    std::string name;
    plug.readTuningClient([&](TuningClient* client) { name = clientScaleName(client); });
    EXPECT_EQ(name, "X");
}

// Single-note changes received while the main thread holds the dump lock
// (it opens or watches the port) wait for it, however many one block brings;
// with the lock free a dump of many messages is taken whole. Only what even
// the waiting room cannot hold is lost, and the user hears of it.
TEST_F(Retuning, EveryReceivedSingleNoteChangeRetunesTheClient)
{
    master.deregisterMaster();
    block();
    // Key k sounds as key k + step / 8 (a step of 12.5 cents), one message
    // per key, as events of their own or concatenated in one dump.
    const auto receive = [&](int messages, int step, bool oneEvent) {
        std::vector<std::vector<unsigned char>> bytes;
        for (int i = 0; i < messages; ++i) {
            const auto key = static_cast<unsigned char>(i % 128);
            const std::vector<unsigned char> change = {0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x00, 0x01, key, key,
                                                       static_cast<unsigned char>(16 * step), 0x00, 0xF7};
            if (oneEvent && !bytes.empty())
                bytes.back().insert(bytes.back().end(), change.begin(), change.end());
            else
                bytes.push_back(change);
        }
        std::vector<VstMidiSysexEvent> events(bytes.size());
        std::vector<std::intptr_t> slots(2 + bytes.size());
        auto* block = reinterpret_cast<VstEvents*>(slots.data());
        block->numEvents = static_cast<int32_t>(bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i) {
            events[i].type = kVstSysExType;
            events[i].byteSize = sizeof(VstMidiSysexEvent);
            events[i].dumpBytes = static_cast<int32_t>(bytes[i].size());
            events[i].sysexDump = reinterpret_cast<char*>(bytes[i].data());
            eventSlots(block)[i] = reinterpret_cast<VstEvent*>(&events[i]);
        }
        plug.processEvents(block);
    };
    const auto receiveWhileBusy = [&](int messages, int step, bool oneEvent) {
        std::promise<void> holding, release;
        std::thread holder([&] {
            plug.readTuningClient([&](TuningClient*) {
                holding.set_value();
                release.get_future().wait();
            });
        });
        holding.get_future().wait();
        receive(messages, step, oneEvent);
        release.set_value();
        holder.join();
    };
    struct Case {
        int messages;
        bool oneEvent, busy;
    };
    int step = 0;
    for (const Case c : {Case{40, false, true}, Case{128, true, true}, Case{128, true, false}}) {
        ++step;
        if (c.busy)
            receiveWhileBusy(c.messages, step, c.oneEvent);
        else
            receive(c.messages, step, c.oneEvent);
        block();
        for (int key = 0; key < c.messages; ++key)
            ASSERT_NEAR(plug.tunings().current[key], 440.0 * std::pow(2.0, (key + step / 8.0 - 69.0) / 12.0), 1e-6)
                << c.messages << " messages, key " << key;
    }
    take();

    Alerts::getInstance().takeAll();
    receiveWhileBusy(300, 1, false);
    block();
    idle();
    const auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message.substr(0, 3), "44 ");
    take();
}

TEST_F(Retuning, SendDumpAndBypassAtTheInstrument)
{
    set(kRetuningMethod, kMethodMtsSysex);
    set(kAutoSendSysex, kAutoSendOff);
    master.detune(60, 25.0);
    retune();
    set(kSendDump, 1);
    block();
    auto dumps = sysexOf(take());
    ASSERT_EQ(dumps.size(), 1u);
    ASSERT_EQ(dumps[0].size(), 408u);
    EXPECT_EQ(dumps[0][22 + 60 * 3 + 1], 0x20);  // 25 cents: 0.25 x 16384 = 0x1000

    set(kBypass, 1);
    block();
    dumps = sysexOf(take());
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0][22 + 60 * 3], 60);  // 12-TET
    EXPECT_EQ(dumps[0][22 + 60 * 3 + 1], 0);
    master.detune(62, 50.0);  // a retune while bypassed
    retune();
    set(kBypass, 0);
    block();
    dumps = sysexOf(take());
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0][22 + 60 * 3 + 1], 0x20);  // the current tuning again
    EXPECT_EQ(dumps[0][22 + 62 * 3 + 1], 0x40);
    // Bends on top of the dump: the instrument now holds key 62's 50 cents.
    set(kSysexPB, 1);
    polyBend(kMethodMtsSysex);
    midi(0x90, 62, 100);
    const auto out = take();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].status() & 0xF0, 0xE0);
    EXPECT_EQ(out[0].bend(), 8192);
    midi(0x80, 62, 0);
}

// Bypass off gives the instrument, which bypass set to 12-TET, the whole
// current tuning, also when the last dump was an automatic single-note update
// of a few keys.
TEST_F(Retuning, BypassOffSendsTheWholeTuning)
{
    set(kRetuningMethod, kMethodMtsSysex);
    set(kSysexMode, kSysexSingleNote);
    set(kSingleLimit, 1);
    set(kAutoSendSysex, kAutoSendOn);
    set(kSysexThrottle, 10);
    double seconds = 100.0;  // each retune in an auto-send slot of its own
    plug.setClock([&seconds] { return seconds; });
    master.detune(60, 25.0);
    retune();
    seconds += 1.0;
    master.detune(61, 50.0);
    master.publish();
    block();
    ASSERT_EQ(sysexOf(take()).size(), 1u);  // the last dump: key 61 alone
    set(kBypass, 1);
    block();
    EXPECT_EQ(sysexOf(take()).size(), 128u);  // 12-TET, one key a message
    set(kBypass, 0);
    block();
    const auto dumps = sysexOf(take());
    ASSERT_EQ(dumps.size(), 128u);
    for (int key = 0; key < 128; ++key) ASSERT_EQ(dumps[static_cast<size_t>(key)][7], key);
    EXPECT_EQ(dumps[60][9], 0x20);
    EXPECT_EQ(dumps[61][9], 0x40);
    EXPECT_EQ(dumps[62][9], 0x00);
}

// Switching Bypass releases the held notes before the dump retunes the
// instrument: their releases keep the tuning they were played in.
TEST_F(Retuning, BypassSwitchReleasesTheHeldNotesBeforeItsDump)
{
    master.detune(60, 25.0);
    retune();
    for (const auto& [method, bypass] : {std::pair{kMethodMtsSysex, 1}, std::pair{kMethodMtsSysex, 0},
                                         std::pair{kMethodWaldorf, 1}, std::pair{kMethodWaldorf, 0}}) {
        set(kRetuningMethod, static_cast<float>(method));
        set(kAutoSendSysex, kAutoSendOff);
        block();
        midi(0x90, 60, 100);
        take();
        set(kBypass, static_cast<float>(bypass));
        block();
        const auto out = take();
        ASSERT_GE(out.size(), 2u) << method << " " << bypass;
        EXPECT_EQ(out.front().status(), 0x80) << method << " " << bypass;
        EXPECT_EQ(out.front().bytes[1], 60) << method << " " << bypass;
        EXPECT_EQ(out.back().type, kVstSysExType) << method << " " << bypass;
        // Both at the block's last frame, so that no host reorders them.
        EXPECT_EQ(out.back().delta, out.front().delta) << method << " " << bypass;
    }
}

namespace {

// The Waldorf single-key messages among the events: (entry, value) each.
std::vector<std::pair<int, int>> waldorfKeyMessages(const std::vector<std::vector<unsigned char>>& messages)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& m : messages)
        if (m.size() == 11u && m[4] == 0x63) out.emplace_back(m[6] << 7 | m[7], m[8]);
    return out;
}

void setWaldorfKeyUpdates(Retuning& t)
{
    t.set(kRetuningMethod, kMethodWaldorf);
    t.set(kWaldorfModel, 1);
    t.set(kSysexRealTime, 1);
    t.set(kAutoSendSysex, kAutoSendOff);
    t.block();
}

using KeyMessages = std::vector<std::pair<int, int>>;

}  // namespace

// A note-on updates its key first when the key's frequency differs from the
// one last sent for it (the instrument is taken to hold 12-TET until a dump):
// the key byte when the rounded key moved, then the fine byte.
TEST_F(Retuning, WaldorfKeyUpdatesBeforeTheNote)
{
    setWaldorfKeyUpdates(*this);
    master.detune(60, 25.0);
    master.detune(62, 80.0);  // rounds to key 63
    retune();
    auto play = [&](int key) {
        midi(0x90, key, 100);
        const auto out = take();
        midi(0x80, key, 0);
        take();
        EXPECT_TRUE(!out.empty() && noteOn(out.back())) << "the note comes last";
        return waldorfKeyMessages(sysexOf(out));
    };
    // Key 60: the fine byte, entry 121, t = 0.75: (2t - 1) x 63 + 64, truncated.
    // Key 62: the key byte 63 (entry 124), then its fine byte (entry 125, t = 0.3: 0.3 x 128).
    EXPECT_EQ(play(60), (KeyMessages{{121, 95}}));
    EXPECT_EQ(play(60), KeyMessages{});
    EXPECT_EQ(play(62), (KeyMessages{{124, 63}, {125, 38}}));
    EXPECT_EQ(play(62), KeyMessages{});
    // Retuned: the instrument holds key 63 for key 62 already, only the fine
    // byte goes (t = 0.2); key 60 did not change.
    master.detune(62, 70.0);
    retune();
    EXPECT_EQ(play(62), (KeyMessages{{125, 25}}));
    EXPECT_EQ(play(60), KeyMessages{});
    // After a 12-TET dump the keys are sent again.
    plug.requestPanic(2);
    block();
    take();
    EXPECT_EQ(play(60), (KeyMessages{{121, 95}}));
    // A dump of the current tuning leaves nothing to send.
    master.detune(60, 40.0);
    retune();
    set(kSendDump, 1);
    block();
    take();
    EXPECT_EQ(play(60), KeyMessages{});
    // Bypassed (the instrument got 12-TET): nothing but the note.
    set(kBypass, 1);
    block();
    take();
    EXPECT_EQ(play(60), KeyMessages{});
}

TEST_F(Retuning, GlideBendsAreThrottled)
{
    set(kRetuningMethod, kMethodMidiPB);
    set(kVoiceMode, kVoiceModeMono);
    set(kChanLo, 0);
    set(kGlideTriggerMode, kGlideAlways);
    set(kGlideTime, 1.0f);
    set(kPBThrottle, 50);
    ClientHost::processLevel = kVstProcessLevelOffline;
    ClientHost::time.samplePos = 480000;  // slot 0 means "no slot yet"
    plug.updateOfflineMode();
    applySettings();
    midi(0x90, 60, 100);
    midi(0x80, 60, 0);
    midi(0x90, 62, 100);
    take();
    int bends = 0;
    for (int i = 0; i < 375; ++i) {  // half a second
        block();
        for (const SentEvent& e : take()) bends += e.status() == 0xE0;
    }
    EXPECT_GE(bends, 8);
    EXPECT_LE(bends, 11);  // one per 50 ms slot at most
    midi(0x80, 62, 0);
}

// With Update on, a note held across a master's retune is bent to the new
// tuning, at most once per Pitch Bend Throttle slot: a retune in a slot that
// already sent its bends is heard at the start of the next slot.
TEST_F(Retuning, HeldNotesFollowARetuneOncePerThrottleSlot)
{
    const int channel = holdKeyWithUpdatesEvery50Ms();
    // The bends each block sent, per channel; every channel at most once.
    auto bendsOf = [&](const std::vector<SentEvent>& out) {
        std::map<int, int> bends;
        for (const SentEvent& e : out)
            if ((e.status() & 0xF0) == 0xE0) {
                EXPECT_TRUE(bends.emplace(e.status() & 0x0F, e.bend()).second);
            }
        return bends;
    };
    struct Step {
        double advance;  // seconds before the block
        double cents;    // key 60's tuning, NaN: unchanged
        int bend;        // key 60's channel's bend in the block, -1 none
    };
    const double same = std::numeric_limits<double>::quiet_NaN();
    const Step steps[] = {
        {0.06, 14.0, 8765},  // a new slot: at once
        {0.01, 30.0, -1},    // the same slot: waits
        {0.01, same, -1},    //
        {0.05, same, 9420},  // the next slot: trunc(0.30 x 8191 / 2 + 8192)
        {0.05, same, -1},    // nothing new
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.cents);
        seconds += step.advance;
        if (!std::isnan(step.cents)) {
            master.detune(60, step.cents);
            master.publish();
        }
        block();
        const auto bends = bendsOf(take());
        if (step.bend < 0) {
            EXPECT_TRUE(bends.empty());
        } else {
            ASSERT_TRUE(bends.count(channel));
            EXPECT_EQ(bends.at(channel), step.bend);
        }
    }
    // Update off: the held note keeps the bend of its note-on.
    set(kContinuousRetune, 0);
    block();
    take();
    seconds += 0.1;
    master.detune(60, 0.0);
    master.publish();
    block();
    seconds += 0.1;
    block();
    EXPECT_FALSE(bendsOf(take()).count(channel));
    EXPECT_NE(plug.soundingChannels(60), 0);  // still held
    midi(0x80, 60, 0);
}

// A retune taken with a block's events and another taken in the block itself
// send the held notes' bends in that block, and not again in the next slot.
TEST_F(Retuning, TwoRetunesAroundABlocksEventsBendOnce)
{
    const int channel = holdKeyWithUpdatesEvery50Ms();
    const auto bendsOnChannel = [&] {
        const auto out = take();
        return std::count_if(out.begin(), out.end(), [&](const SentEvent& e) { return bendOn(e, channel); });
    };
    seconds += 0.06;
    master.detune(60, 14.0);
    master.publish();
    midi(0xFE, 0, 0);  // the events take the first retune
    master.detune(60, 30.0);
    master.publish();
    block();  // the block the second
    EXPECT_GE(bendsOnChannel(), 1);
    seconds += 0.06;
    block();
    EXPECT_EQ(bendsOnChannel(), 0);
    midi(0x80, 60, 0);
}

TEST_F(Retuning, MpeNoteBendFollowsTheNoteUnlessANewerBendComes)
{
    set(kRetuningMethod, kMethodMidiPB);
    set(kVoiceMode, kVoiceModeMPE);
    set(kMPEReceive, 1);
    set(kPBUpRange, 48);
    set(kPBDownRange, 48);
    applySettings();
    master.detune(60, 20.0);
    retune();
    midi(0x92, 60, 100, 10);
    auto out = take();
    // Bend, note, and the same bend again just after the note (for instruments
    // that reset a channel's bend at note-on).
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].status(), 0xE2);
    EXPECT_EQ(out[1].status(), 0x92);
    EXPECT_EQ(out[2].status(), 0xE2);
    EXPECT_EQ(out[2].delta, 11);
    EXPECT_EQ(out[2].bend(), out[0].bend());
    midi(0x82, 60, 0);
    take();

    // A bend of the channel at the same time replaces the pending one.
    VstMidiEvent events[2] = {};
    for (VstMidiEvent& e : events) {
        e.type = kVstMidiType;
        e.byteSize = sizeof(VstMidiEvent);
        e.deltaFrames = 10;
    }
    const char noteOn[3] = {static_cast<char>(0x93), 60, 100}, bend[3] = {static_cast<char>(0xE3), 0, 0x40};
    std::memcpy(events[0].midiData, noteOn, 3);
    std::memcpy(events[1].midiData, bend, 3);
    VstEvents* block = reinterpret_cast<VstEvents*>(new char[sizeof(VstEvents) + sizeof(VstEvent*)]);
    block->numEvents = 2;
    block->reserved = 0;
    block->events[0] = reinterpret_cast<VstEvent*>(&events[0]);
    block->events[1] = reinterpret_cast<VstEvent*>(&events[1]);
    plug.processEvents(block);
    delete[] reinterpret_cast<char*>(block);
    out = take();
    ASSERT_EQ(out.size(), 3u);  // bend, note, then the wheel's bend at delta + 1
    EXPECT_EQ(out[1].status(), 0x93);
    EXPECT_EQ(out[2].status(), 0xE3);
    EXPECT_EQ(out[2].delta, 11);
    midi(0x83, 60, 0);
}

// On a block's last frame a note-on's following bend, and a member
// channel's wheel bend, stay on that frame: a host takes no event at the
// block's length. The block is the one the events come with, shorter than
// the last one run (the adapter tells its length before its events).
TEST_F(Retuning, MpeBendsOnABlocksLastFrameStayInTheBlock)
{
    set(kRetuningMethod, kMethodMidiPB);
    set(kVoiceMode, kVoiceModeMPE);
    set(kMPEReceive, 1);
    set(kPBUpRange, 48);
    set(kPBDownRange, 48);
    applySettings();
    master.detune(60, 20.0);
    retune();
    block(512);
    take();
    constexpr int kFrames = 100;
    const unsigned char messages[][3] = {{0x92, 60, 100}, {0xE2, 0, 0x50}};
    for (const auto& m : messages) {
        SCOPED_TRACE(testing::Message() << "status " << static_cast<int>(m[0]));
        plug.setComingBlockFrames(kFrames);
        midi(m[0], m[1], m[2], kFrames - 1);
        const auto out = take();
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back().status(), 0xE2);  // the bend that follows
        for (const SentEvent& e : out) EXPECT_EQ(e.delta, kFrames - 1);
    }
    midi(0x82, 60, 0);
}

// ---- Output port ---------------------------------------------------------------------------------

namespace {

struct PortOutput : Retuning {
    FakeMidiSystem system;
    FakeMidiPort* port = nullptr;
    void SetUp() override
    {
        Retuning::SetUp();
        system.setPorts(MidiPort::Direction::output, {"Synth A", "Synth B"});
        auto fake = std::make_unique<FakeMidiPort>(system, MidiPort::Direction::output, "RtMidi Output Client");
        port = fake.get();
        plug.setOutputPort(std::move(fake));
        set(kRetuningMethod, kMethodMtsSysex);
        set(kAutoSendSysex, kAutoSendOff);
        master.detune(60, 25.0);
        retune();
    }
    void TearDown() override { plug.setOutputPort(nullptr); }  // before the system goes
    void sendDump()
    {
        set(kSendDump, 0);
        set(kSendDump, 1);
        block();
    }
};

}  // namespace

TEST_F(PortOutput, DumpsGoToTheOpenPortNotToTheHost)
{
    EXPECT_FALSE(plug.openOutputPort(5, "Synth Z"));
    EXPECT_EQ(plug.outputPortIndex(), -1);
    ASSERT_TRUE(plug.openOutputPort(1, "Synth B"));
    sendDump();
    EXPECT_TRUE(sysexOf(take()).empty());
    ASSERT_EQ(port->sent().size(), 1u);
    EXPECT_EQ(port->sent()[0].size(), 408u);
    // Notes still go to the host.
    midi(0x90, 60, 100);
    EXPECT_EQ(take().size(), 1u);
    midi(0x80, 60, 0);
}

// A client made while the master already plays its tuning (a project being
// loaded) has sent the instrument no dump yet: the first note of a key whose
// rounded key moved sends the key byte too.
TEST_F(Retuning, AWaldorfClientMadeAfterTheRetuneSendsTheKeyByte)
{
    master.detune(62, 80.0);
    master.publish();
    Plug late{&ClientHost::callback};
    late.setSampleRate(48000.0f);
    const std::pair<int, int> settings[] = {
        {kRetuningMethod, kMethodWaldorf}, {kWaldorfModel, 1}, {kSysexRealTime, 1}, {kAutoSendSysex, kAutoSendOff}};
    for (const auto& [index, value] : settings)
        late.setParameter(index, late.toNormalised(index, static_cast<float>(value)));
    float left[64], right[64];
    float* outputs[2] = {left, right};
    late.processFloat(nullptr, outputs, 64, 0.0);
    take();
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof note;
    const char bytes[3] = {static_cast<char>(0x90), 62, 100};
    std::memcpy(note.midiData, bytes, 3);
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&note);
    late.processEvents(&events);
    EXPECT_EQ(waldorfKeyMessages(sysexOf(take())), (KeyMessages{{124, 63}, {125, 38}}));
}

// Waldorf key updates go to the open port, message by message; a failed key
// byte ends the update (the fine byte goes nowhere), and the next note sends
// the update again, to the host.
TEST_F(PortOutput, WaldorfKeyUpdatesFollowThePort)
{
    setWaldorfKeyUpdates(*this);
    master.detune(62, 80.0);
    retune();
    ASSERT_TRUE(plug.openOutputPort(1, "Synth B"));
    midi(0x90, 62, 100);
    auto out = take();
    ASSERT_EQ(out.size(), 1u);  // the note alone
    EXPECT_EQ(out[0].status(), 0x90);
    EXPECT_EQ(waldorfKeyMessages(port->sent()), (KeyMessages{{124, 63}, {125, 38}}));
    midi(0x80, 62, 0);

    port->clearSent();
    master.detune(62, -20.0);  // back to key 62: a key byte to send
    retune();
    system.failSends = true;
    midi(0x90, 62, 100);
    out = take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].status(), 0x90);
    EXPECT_TRUE(port->sent().empty());
    EXPECT_EQ(plug.outputPortIndex(), -1);
    midi(0x80, 62, 0);
    take();
    midi(0x90, 62, 100);
    EXPECT_EQ(waldorfKeyMessages(sysexOf(take())), (KeyMessages{{124, 62}, {125, 38}}));
    midi(0x80, 62, 0);
    system.failSends = false;
    Alerts::getInstance().takeAll();
}

// While the main thread holds the dump lock (it opens or watches the port),
// an update for the open port waits for the next block instead of going to
// the host.
TEST_F(PortOutput, AWaldorfKeyUpdateWaitsForTheBusyPort)
{
    setWaldorfKeyUpdates(*this);
    master.detune(62, 80.0);
    retune();
    ASSERT_TRUE(plug.openOutputPort(1, "Synth B"));
    std::promise<void> holding, release;
    std::thread holder([&] {
        plug.readTuningClient([&](TuningClient*) {
            holding.set_value();
            release.get_future().wait();
        });
    });
    holding.get_future().wait();
    midi(0x90, 62, 100);
    const auto out = take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].status(), 0x90);
    EXPECT_TRUE(port->sent().empty());
    release.set_value();
    holder.join();
    block();
    EXPECT_TRUE(sysexOf(take()).empty());
    EXPECT_EQ(waldorfKeyMessages(port->sent()), (KeyMessages{{124, 63}, {125, 38}}));
    midi(0x80, 62, 0);
}

TEST_F(PortOutput, FollowsItsPortAndFallsBackToTheHost)
{
    ASSERT_TRUE(plug.openOutputPort(1, "Synth B"));
    system.setPorts(MidiPort::Direction::output, {"Synth B"});  // Synth A went away: ours moved to index 0
    block();
    EXPECT_EQ(plug.outputPortIndex(), 1);  // the audio thread never looks at the ports
    idle();
    EXPECT_EQ(plug.outputPortIndex(), 0);
    system.setPorts(MidiPort::Direction::output, {"Synth C"});  // ours is gone
    idle();
    EXPECT_EQ(plug.outputPortIndex(), -1);
    take();
    sendDump();
    EXPECT_EQ(sysexOf(take()).size(), 1u);
}

TEST_F(PortOutput, AFailedSendGivesTheOutputBackToTheHost)
{
    // Bulk is one message; Single Note with one key a message is 128: the
    // dump stops at the failed message and sends no rest of itself to the
    // host.
    set(kSingleLimit, 1);
    for (const auto& [mode, messages] : {std::pair{kSysexBulk, 1u}, std::pair{kSysexSingleNote, 128u}}) {
        SCOPED_TRACE(mode);
        set(kSysexMode, mode);
        ASSERT_TRUE(plug.openOutputPort(0, "Synth A"));
        system.failSends = true;
        take();
        Alerts::getInstance().takeAll();
        sendDump();
        EXPECT_EQ(plug.outputPortIndex(), -1);
        EXPECT_TRUE(sysexOf(take()).empty());
        EXPECT_TRUE(port->isOpen());  // closing is the main thread's work
        idle();
        EXPECT_FALSE(port->isOpen());
        EXPECT_EQ(Alerts::getInstance().takeAll().size(), 1u);
        system.failSends = false;
        sendDump();
        EXPECT_EQ(sysexOf(take()).size(), messages);
    }
    // The automatic Single Note dump of a tuning change stops at its failed
    // message the same way.
    set(kSysexMode, kSysexSingleNote);
    set(kAutoSendSysex, kAutoSendOn);
    ASSERT_TRUE(plug.openOutputPort(0, "Synth A"));
    system.failSends = true;
    take();
    Alerts::getInstance().takeAll();
    master.detune(62, 30.0);
    master.publish();
    block();
    EXPECT_EQ(plug.outputPortIndex(), -1);
    EXPECT_TRUE(sysexOf(take()).empty());
    idle();
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(Alerts::getInstance().takeAll().size(), 1u);
}

namespace {

// A port whose open waits at a gate, so the main thread holds the dump lock
// for as long as the test likes.
struct GatedPort : FakeMidiPort {
    explicit GatedPort(FakeMidiSystem& system) : FakeMidiPort(system, Direction::output, "RtMidi Output Client") {}
    std::promise<void> entered;
    std::shared_future<void> gate;
    bool open(int index, const std::string& name) override
    {
        entered.set_value();
        gate.wait();
        return FakeMidiPort::open(index, name);
    }
};

}  // namespace

TEST_F(Retuning, ABlockNeverWaitsForAPortBeingOpened)
{
    set(kRetuningMethod, kMethodMtsSysex);
    set(kAutoSendSysex, kAutoSendOff);
    block();
    take();
    static FakeMidiSystem system;  // outlives the plug that owns the port
    auto fake = std::make_unique<GatedPort>(system);
    system.setPorts(MidiPort::Direction::output, {"Synth A"});
    std::promise<void> release;
    fake->gate = release.get_future().share();
    std::future<void> entered = fake->entered.get_future();
    GatedPort* port = fake.get();
    plug.setOutputPort(std::move(fake));
    std::thread opener([&] { plug.openOutputPort(0, "Synth A"); });
    entered.wait();

    // A 12-TET dump, which needs the dump lock. A block that waited for the
    // lock would never return (the test then fails by its time limit).
    plug.requestPanic(2);
    block();
    EXPECT_TRUE(port->sent().empty());
    release.set_value();
    opener.join();
    block();  // the dump waited for this block, and goes to the port just opened
    EXPECT_FALSE(port->sent().empty());
}

// The master's host MIDI on the audio thread: the macro record, the synth
// feed, the MIDI it sends to the host, the bypass fade and refused bytes.
#include "master/engine/BypassFade.h"
#include "Libraries/PlugBase/MidiMap.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <vector>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// What the host received through audioMasterProcessEvents.
std::vector<VstMidiEvent> sentToHost;

intptr_t recordingHost(AEffect*, int32_t opcode, int32_t, intptr_t, void* ptr, float)
{
    if (opcode == audioMasterProcessEvents && ptr) {
        const auto* block = static_cast<const VstEvents*>(ptr);
        for (int i = 0; i < block->numEvents; ++i)
            sentToHost.push_back(*reinterpret_cast<const VstMidiEvent*>(eventSlots(block)[i]));
    }
    return 0;
}

VstMidiEvent midi(uint8_t status, uint8_t data1, uint8_t data2)
{
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = sizeof(VstMidiEvent);
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(data1);
    e.midiData[2] = static_cast<char>(data2);
    return e;
}

using Bytes = std::vector<uint8_t>;

class PlugMidi : public ::testing::Test {
protected:
    // Hands the events to the master as one host block, with the worker held
    // so that the records it posts can be looked at.
    void hostBlock(std::vector<VstMidiEvent> events, std::vector<VstEvent*> extra = {})
    {
        VstEvents block{};
        std::vector<char> storage(sizeof(VstEvents) + sizeof(VstEvent*) * (events.size() + extra.size()));
        auto* list = reinterpret_cast<VstEvents*>(storage.data());
        *list = block;
        list->numEvents = static_cast<int32_t>(events.size() + extra.size());
        size_t i = 0;
        for (auto& e : events) eventSlots(list)[i++] = reinterpret_cast<VstEvent*>(&e);
        for (VstEvent* e : extra) eventSlots(list)[i++] = e;
        plug->processEvents(list);
    }
    // The messages of the MIDI records posted since the last call.
    std::vector<Bytes> postedMidi()
    {
        std::vector<Bytes> records;
        EDLEntryPtr entry;
        while (plug->entryQueue.try_dequeue(entry))
            if (entry->kind == kEDLMidi) records.push_back(static_cast<MidiEDLEntry&>(*entry).messages);
        return records;
    }
    std::vector<Bytes> synthReceived()
    {
        std::vector<Bytes> events;
        VstMidiEvent e{};
        while (plug->previewSynth().takeQueuedHostEvent(e))
            events.push_back({static_cast<uint8_t>(e.midiData[0]), static_cast<uint8_t>(e.midiData[1]),
                              static_cast<uint8_t>(e.midiData[2])});
        return events;
    }
    void unmapKey60()
    {
        {
            ScaleHandle& active = plug->activeScale();
            std::lock_guard<Scale> lock(*active);
            std::vector<int> mapping = active->definition.mapping;
            mapping[0] = -1;  // the tonic, key 60
            active->setMapping(mapping, false);
        }
        post(*plug, makePlainEntry(kEDLPublishRequest));
    }

    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(&recordingHost);
};

}  // namespace

TEST_F(PlugMidi, HostEventsReachTheMacroRecordAndTheSynth)
{
    unmapKey60();
    plug->filterUnmappedNotes.store(true);
    struct Case {
        const char* name;
        std::vector<VstMidiEvent> events;
        bool sysex;
        std::vector<Bytes> record;
        std::vector<Bytes> synth;
    };
    const std::vector<Case> cases = {
        {"empty list", {}, false, {}, {}},
        {"modulation", {midi(0xB0, 1, 0x40)}, false, {{0xB0, 1, 0x40}}, {}},
        {"sustain", {midi(0xB0, 64, 0x7F)}, false, {{0xB0, 64, 0x7F}}, {{0xB0, 64, 0x7F}}},
        {"all sound off", {midi(0xB0, 120, 0)}, false, {{0xB0, 120, 0}}, {{0xB0, 120, 0}}},
        {"all notes off", {midi(0xB0, 123, 0)}, false, {{0xB0, 123, 0}}, {{0xB0, 123, 0}}},
        {"note-on velocity 0", {midi(0x90, 60, 0)}, false, {{0x90, 60, 0}}, {{0x90, 60, 0}}},
        {"unmapped note-on", {midi(0x90, 60, 100)}, false, {{0x90, 60, 100}}, {}},
        {"held key", {midi(0x90, 61, 100)}, false, {{0x90, 61, 100}}, {{0x80, 61, 0}, {0x90, 61, 100}}},
        {"sysex", {}, true, {}, {}},
    };
    plug->heldKeys[61].store(1);
    EDLHold hold(*plug);
    hold.waitForExclusive();
    for (const Case& c : cases) {
        VstMidiSysexEvent sysex{};
        sysex.type = kVstSysExType;
        sysex.byteSize = sizeof sysex;
        std::vector<VstEvent*> extra;
        if (c.sysex) extra.push_back(reinterpret_cast<VstEvent*>(&sysex));
        hostBlock(c.events, extra);
        std::vector<Bytes> expectedRecords;
        if (!c.record.empty()) {
            Bytes joined;
            for (const Bytes& b : c.record) joined.insert(joined.end(), b.begin(), b.end());
            expectedRecords.push_back(joined);
        }
        EXPECT_EQ(postedMidi(), expectedRecords) << c.name;
        EXPECT_EQ(synthReceived(), c.synth) << c.name;
    }
}

TEST_F(PlugMidi, ControlNotesAreKeptFromTheSynth)
{
    // Set under the hold: a record the worker applies first may recompute them.
    EDLHold hold(*plug);
    hold.waitForExclusive();
    plug->filterControlNotes.store(true);
    plug->controlNoteBits[4 * 2 + 1].store(1u << (40 % 32));  // key 40 on channel 2
    hostBlock({midi(0x92, 40, 100), midi(0x82, 40, 0), midi(0x93, 40, 100)});
    EXPECT_EQ(synthReceived(), (std::vector<Bytes>{{0x93, 40, 100}}));
    EXPECT_EQ(postedMidi(), (std::vector<Bytes>{{0x92, 40, 100, 0x82, 40, 0, 0x93, 40, 100}}));
}

// A trigger learn armed in one master's editor is taken by that master's
// controller only: another master's would bind its own macro.
TEST_F(PlugMidi, ALearnArmedInOneMasterIsNotTakenByAnother)
{
    Plug other(&recordingHost);
    MidiMap& map = MidiMap::instance();
    map.armLearn(kLearnRandomRegenTag, plug.get());
    VstMidiEvent event = midi(0xB0, 20, 127);
    VstEvents block{};
    block.numEvents = 1;
    block.events[0] = reinterpret_cast<VstEvent*>(&event);
    other.processEvents(&block);
    EXPECT_EQ(map.learningParameter(), kLearnRandomRegenTag);
    EXPECT_EQ(map.parameterOf(20), -1);
    hostBlock({midi(0xB0, 20, 127)});
    EXPECT_FALSE(map.isLearning());
    map.armLearn(-1);
}

TEST_F(PlugMidi, DataBytesOf0x80OrMoreAreDropped)
{
    EDLHold hold(*plug);
    hold.waitForExclusive();
    hostBlock({midi(0x90, 200, 100), midi(0x90, 60, 200), midi(0x40, 60, 100)});
    EXPECT_TRUE(postedMidi().empty());
    EXPECT_TRUE(synthReceived().empty());
    EDLEntryList scratch;
    const uint8_t wide[3] = {0x90, 200, 100};
    plug->handleMacroMidi(wide, false, scratch);
    for (const auto& mask : plug->heldKeys) EXPECT_EQ(mask.load(), 0);
    EXPECT_TRUE(plug->heldNotes.empty());
}

TEST_F(PlugMidi, RingMessagesGoToTheHostAsMidiEvents)
{
    sentToHost.clear();
    plug->hostMidiRing.push(InternalMidiEvent{0xC0, 0x05});
    plug->hostMidiRing.push(InternalMidiEvent{0xF8});
    plug->hostMidiRing.push(InternalMidiEvent{0x90, 60, 100, 1});
    plug->hostMidiRing.push(InternalMidiEvent{0x90, 62, 90});
    std::array<float, 64> left{}, right{};
    float* outputs[2] = {left.data(), right.data()};
    plug->processReplacing(nullptr, outputs, 64);
    ASSERT_EQ(sentToHost.size(), 2u);
    const VstMidiEvent& e = sentToHost[0];
    EXPECT_EQ(e.type, 1);
    EXPECT_EQ(e.byteSize, 32);
    EXPECT_EQ(e.deltaFrames, 0);
    EXPECT_EQ(e.flags, 1);
    EXPECT_EQ(static_cast<uint8_t>(e.midiData[0]), 0xC0);
    EXPECT_EQ(e.midiData[1], 5);
    EXPECT_EQ(e.midiData[2], 0);
    EXPECT_EQ(e.detune, 0);
    EXPECT_EQ(static_cast<uint8_t>(sentToHost[1].midiData[1]), 62);
    sentToHost.clear();
    plug->processReplacing(nullptr, outputs, 64);
    EXPECT_TRUE(sentToHost.empty());
}

TEST(BypassFade, FadesOutAndInOverAThousandFrames)
{
    for (const bool bypassed : {true, false}) {
        std::vector<float> left(1200, 1.0f), right(1200, 1.0f);
        float* outputs[2] = {left.data(), right.data()};
        int fade = kBypassFadeLength;
        // Two blocks: the fade carries over from one to the next.
        applyBypassFade(outputs, 2, 500, bypassed, fade);
        float* rest[2] = {left.data() + 500, right.data() + 500};
        applyBypassFade(rest, 2, 700, bypassed, fade);
        EXPECT_EQ(fade, 0);
        for (size_t j = 0; j < 1200; ++j) {
            const double c = j < 1000 ? 1000.0 - static_cast<double>(j) : 0.0;
            const double gain = bypassed ? c * 0.001 : 1.0 - c * 0.001;
            ASSERT_NEAR(left[j], gain, 1e-6) << bypassed << " frame " << j;
            ASSERT_EQ(left[j], right[j]) << j;
        }
        EXPECT_FLOAT_EQ(left[1], bypassed ? 0.999f : 0.001f);
    }
}

// A fade armed while a block renders stands for the next block, and a flip
// of the bypass state waits for its fade: no block jumps to or from silence.
TEST(BypassFade, ABlockKeepsItsDirectionUntilItsFadeIsArmed)
{
    struct Rig {
        std::atomic<int> fade{0};
        std::atomic<bool> bypassed{false};
        bool toward = false;
        // One block of four frames at 1.0; meanwhile runs between the audio
        // thread taking the count and giving it back.
        std::vector<float> block(const std::function<void(Rig&)>& meanwhile)
        {
            std::vector<float> out(4, 1.0f);
            float* channels[1] = {out.data()};
            int left = takeBypassFade(fade, bypassed, toward);
            meanwhile(*this);
            applyBypassFade(channels, 1, 4, toward, left);
            returnBypassFade(fade, left);
            return out;
        }
    };
    const auto flip = [](bool on) { return [on](Rig& r) { r.bypassed.store(on); }; };
    const auto arm = [](Rig& r) { r.fade.store(kBypassFadeLength); };
    const auto change = [](bool on) {
        return [on](Rig& r) {
            r.bypassed.store(on);
            r.fade.store(kBypassFadeLength);
        };
    };
    const auto nothing = [](Rig&) {};
    struct Case {
        const char* what;
        bool bypassed;
        int fade;
        std::function<void(Rig&)> duringFirst, betweenBlocks;
        std::vector<float> first, second;
    };
    const Case cases[] = {
        {"bypass on while a block renders", false, 0, change(true), nothing, {1, 1, 1, 1}, {1, 0.999f, 0.998f, 0.997f}},
        {"bypass off during the fade toward it", true, 500, change(false), nothing, {0.5f, 0.499f, 0.498f, 0.497f},
         {0, 0.001f, 0.002f, 0.003f}},
        {"a flip whose fade is not armed yet", false, 0, flip(true), arm, {1, 1, 1, 1}, {1, 0.999f, 0.998f, 0.997f}},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.bypassed.store(c.bypassed);
        rig.toward = c.bypassed;
        rig.fade.store(c.fade);
        const std::vector<float> first = rig.block(c.duringFirst);
        c.betweenBlocks(rig);
        const std::vector<float> second = rig.block(nothing);
        for (size_t j = 0; j < 4; ++j) {
            EXPECT_NEAR(first[j], c.first[j], 1e-6) << c.what << " frame " << j;
            EXPECT_NEAR(second[j], c.second[j], 1e-6) << c.what << " frame " << 4 + j;
        }
    }
}

TEST_F(PlugMidi, AnEffectsCopiedInputIsNotFaded)
{
    plug->isSynth(false);
    plug->setNumInputs(2);
    plug->bypassed.store(true);
    plug->bypassFade.store(kBypassFadeLength);
    std::vector<float> inL(64, 0.5f), inR(64, -0.5f), outL(64), outR(64);
    float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    plug->processReplacing(inputs, outputs, 64);
    EXPECT_EQ(outL, inL);
    EXPECT_EQ(outR, inR);
    EXPECT_EQ(plug->bypassFade.load(), kBypassFadeLength);
}

TEST_F(PlugMidi, ABypassChangeStartsTheFade)
{
    plug->setParameter(kParamBypass, 1.0f);
    post(*plug, makePlainEntry(kEDLBypassRequest));
    EXPECT_TRUE(plug->bypassed.load());
    EXPECT_EQ(plug->bypassFade.load(), kBypassFadeLength);
}

// A stalled worker keeps the audio thread's spare records: the host's
// messages wait for it, and keys released meanwhile are released on the
// worker too, however many messages came first.
TEST_F(PlugMidi, MessagesWaitForAStalledWorkerAndNoReleaseIsLost)
{
    struct Case {
        const char* what;
        int blocks;  // of 16 messages each
        uint8_t filler;
    };
    const int spareMessages = static_cast<int>(Plug::kSpareMidiEntries) * 16;
    const int room = static_cast<int>(Plug::kHostMidiBacklogMessages);
    const Case cases[] = {
        {"the spares run out", spareMessages / 16 + 4, 0xB0},
        {"the waiting room fills with controllers", (spareMessages + 2 * room) / 16, 0xB0},
        {"the waiting room fills with releases", (spareMessages + 2 * room) / 16, 0x80},
    };
    std::array<float, 8> left{}, right{};
    float* outputs[2] = {left.data(), right.data()};
    for (const Case& c : cases) {
        std::vector<VstMidiEvent> pressed;
        for (uint8_t key = 40; key < 48; ++key) pressed.push_back(midi(0x90, key, 100));
        hostBlock(pressed);
        waitForWorker(*plug);
        ASSERT_EQ(plug->heldKeys[40].load(), 1u) << c.what;
        plug->setHold(true, nullptr);
        for (int b = 0; b < c.blocks; ++b) {
            std::vector<VstMidiEvent> block;
            // Releases of keys on other channels; controllers on channel 1.
            for (int m = 0; m < 16; ++m)
                block.push_back(c.filler == 0x80 ? midi(static_cast<uint8_t>(0x81 + (b + m) % 15), static_cast<uint8_t>((b * 16 + m) % 128), 0)
                                                 : midi(0xB0, 1, static_cast<uint8_t>(m)));
            hostBlock(block);
        }
        std::vector<VstMidiEvent> released;
        for (uint8_t key = 40; key < 48; ++key) released.push_back(midi(0x80, key, 0));
        hostBlock(released);
        plug->setHold(false, nullptr);
        // The audio blocks hand the waiting messages over as records come back.
        for (int b = 0; b < 8; ++b) {
            waitForWorker(*plug);
            plug->processReplacing(nullptr, outputs, 8);
        }
        waitForWorker(*plug);
        for (uint8_t key = 40; key < 48; ++key) EXPECT_EQ(plug->heldKeys[key].load(), 0u) << c.what << " key " << int(key);
    }
}

// A note of the editor's keyboard (its kind-21 record) or of the grid
// controller reaches the host's MIDI output, the held keys and, unless a grid
// note with "Controller To Synth" off, the preview synth.
TEST_F(PlugMidi, PlayedNotesReachTheHostTheSynthAndTheHeldKeys)
{
    struct Case {
        bool grid;
        bool controllerToSynth;
        bool sounds;
    };
    for (const Case c : {Case{false, false, true}, Case{true, true, true}, Case{true, false, false}}) {
        plug = std::make_unique<Plug>(&recordingHost);
        plug->controllerToSynth.store(c.controllerToSynth);
        const Bytes played = c.grid ? Bytes{0x91, 64, 100} : Bytes{0x90, 64, 100};
        if (c.grid) {
            EDLHold hold(*plug);
            hold.waitForExclusive();
            plug->sendGridNote(played);
            plug->sendGridNote({0x91, 65, 100, 7});  // not a MIDI message length
        } else {
            post(*plug, std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kMouseNoteOn, 0, 64));
        }
        EXPECT_EQ(plug->heldKeys[64].load(), 1u << (played[0] & 0x0F)) << c.grid;
        EXPECT_EQ(plug->heldKeys[65].load(), 0) << c.grid;
        sentToHost.clear();
        std::array<float, 8> left{}, right{};
        float* outputs[2] = {left.data(), right.data()};
        plug->processReplacing(nullptr, outputs, 8);
        ASSERT_EQ(sentToHost.size(), 1u) << c.grid;
        EXPECT_EQ((Bytes{static_cast<uint8_t>(sentToHost[0].midiData[0]), static_cast<uint8_t>(sentToHost[0].midiData[1]),
                         static_cast<uint8_t>(sentToHost[0].midiData[2])}),
                  played);
        bool sounding = false;
        for (int v = 0; v < PreviewSynth::kVoices; ++v)
            sounding |= plug->previewSynth().voice(v).active && plug->previewSynth().voice(v).key == 64;
        EXPECT_EQ(sounding, c.sounds) << c.grid << " " << c.controllerToSynth;
    }
}

// The release that keeps the synth from two notes on one key stays inside:
// the host hears the keyboard's note-on and its note-off only.
TEST_F(PlugMidi, TheHostHearsNoReleaseForAKeyHeldElsewhere)
{
    plug->heldKeys[60].store(1u << 3);  // held by a host note on channel 4
    post(*plug, std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kMouseNoteOn, 0, 60));
    post(*plug, std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kMouseNoteOff, 0, 60));
    sentToHost.clear();
    std::array<float, 8> left{}, right{};
    float* outputs[2] = {left.data(), right.data()};
    plug->processReplacing(nullptr, outputs, 8);
    std::vector<Bytes> heard;
    for (const VstMidiEvent& e : sentToHost)
        heard.push_back({static_cast<uint8_t>(e.midiData[0]), static_cast<uint8_t>(e.midiData[1]),
                         static_cast<uint8_t>(e.midiData[2])});
    EXPECT_EQ(heard, (std::vector<Bytes>{{0x90, 60, 100}, {0x80, 60, 0}}));
}

// Synth Mode moved within the step of one mode (an automation ramp, a
// learned knob) leaves a held sine note running: no sample jumps further
// than the sine itself moves in one sample.
TEST_F(PlugMidi, SynthModeMovedWithinOneStepKeepsAHeldNoteContinuous)
{
    plug->setSampleRate(48000.0f);
    plug->setParameter(kParamSynthMode, plug->toNormalised(kParamSynthMode, 1.0f));  // SINE
    hostBlock({midi(0x90, 69, 127)});
    std::vector<float> left(256), right(256), heard;
    float* outputs[2] = {left.data(), right.data()};
    for (int block = 0; block < 64; ++block) plug->processReplacing(nullptr, outputs, 256);  // the level settles
    for (float v : {0.21f, 0.24f, 0.27f, 0.29f, 0.22f, 0.26f, 0.23f, 0.28f}) {
        plug->setParameter(kParamSynthMode, v);
        ASSERT_EQ(std::lround(plug->getPlain(kParamSynthMode)), 1) << v;
        plug->processReplacing(nullptr, outputs, 64);
        heard.insert(heard.end(), left.begin(), left.begin() + 64);
    }
    float peak = 0.0f, largestStep = 0.0f;
    for (size_t n = 1; n < heard.size(); ++n) {
        peak = std::max(peak, std::fabs(heard[n]));
        largestStep = std::max(largestStep, std::fabs(heard[n] - heard[n - 1]));
    }
    ASSERT_GT(peak, 0.05f) << "the note does not sound";
    double frequency = 0.0;
    for (int v = 0; v < PreviewSynth::kVoices; ++v)
        if (plug->previewSynth().voice(v).active) frequency = plug->previewSynth().voice(v).frequency;
    // A sine of f Hz moves at most 2 pi f / rate of its peak in a sample.
    const double perSample = 2.0 * 3.14159265358979 * frequency / 48000.0;
    EXPECT_LT(largestStep, peak * perSample * 1.2);
}

TEST_F(PlugMidi, AGridNoteOnAHeldKeyIsReleasedFirst)
{
    EDLHold hold(*plug);
    hold.waitForExclusive();
    plug->sendGridNote({0x90, 70, 100});
    plug->sendGridNote({0x90, 70, 90});
    EXPECT_EQ(plug->heldKeys[70].load(), 1u);
    EXPECT_EQ(plug->heldNotes, std::vector<uint8_t>{70});
    plug->sendGridNote({0x80, 70, 0});
    EXPECT_EQ(plug->heldKeys[70].load(), 0);
    EXPECT_TRUE(plug->heldNotes.empty());
}

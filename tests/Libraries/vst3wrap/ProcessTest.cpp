#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <utility>

#include "tests/Libraries/vst3wrap/WrapFixture.h"

namespace {
host::EventList listOf(std::vector<Event> events)
{
    host::EventList list;
    for (Event& e : events) list.addEvent(e);
    return list;
}
}  // namespace

TEST_F(WrapTest, InputNotesBecomeMidiEventsWithTruncatedDetuneAndVelocity)
{
    setup();
    struct Case {
        float tuning, velocity;
        int detune, data2;
    } cases[] = {{12.7f, 1.0f, 12, 127}, {-100.0f, 0.5f, -64, 63}, {100.0f, 0.0f, 63, 0}};
    for (const Case& c : cases) {
        effect().received.clear();
        host::EventList in = listOf({noteOn(60, c.velocity, c.tuning, 5)});
        run(64, &in);
        ASSERT_EQ(effect().received.size(), 1u);
        const auto& r = effect().received[0];
        EXPECT_EQ(r.bytes[0], 0x90);
        EXPECT_EQ(r.detune, c.detune);
        EXPECT_EQ(r.bytes[2], c.data2);
        EXPECT_EQ(r.deltaFrames, 5);
        EXPECT_EQ(r.reserved, 0);
    }
    Event off{};
    off.type = Event::kNoteOffEvent;
    off.noteOff = {2, 64, 0.5f, -1, -3.5f};
    effect().received.clear();
    // Keys outside 0..127 name no MIDI key: dropped, not played as key 0.
    host::EventList in = listOf({off, noteOn(128, 1, 0), noteOn(-1, 1, 0), noteOn(61, 1, 0)});
    run(48, &in);
    ASSERT_EQ(effect().received.size(), 2u);  // in order
    // The events come before their block's audio: its length is told first.
    EXPECT_EQ(effect().received[0].blockFrames, 48);
    EXPECT_EQ(effect().received[0].bytes[0], 0x82);
    EXPECT_EQ(effect().received[0].detune, -3);
    EXPECT_EQ(effect().received[1].bytes[1], 61);
}

// The block's notes and every point of its MIDI-controller parameters reach
// the effect as one block in frame order, each at its frame: at one frame
// controllers before the notes, bends after them (an instrument may reset a
// channel's bend at its note-on).
TEST_F(WrapTest, ControllersBendsAndNotesReachTheEffectInOneBlockInFrameOrder)
{
    setup();
    host::ParameterChanges changes;
    int32 index;
    IParamValueQueue* bend = changes.addParameterData(VST3Wrap::kPitchBendId, index);
    bend->addPoint(10, 0.75, index);
    bend->addPoint(30, 0.25, index);
    IParamValueQueue* modulation = changes.addParameterData(VST3Wrap::kControllerId + 1, index);
    modulation->addPoint(10, 0.5, index);
    modulation->addPoint(20, 1.0, index);
    host::EventList in = listOf({noteOn(60, 1, 0, 10), noteOn(62, 1, 0, 25)});
    run(64, &in, nullptr, &changes);
    const struct {
        int frame, status, data1, data2;
    } expected[] = {{10, 0xB0, 1, 64},    {10, 0x90, 60, 127}, {10, 0xE0, 0x7F, 0x5F},
                    {20, 0xB0, 1, 127},   {25, 0x90, 62, 127}, {30, 0xE0, 0, 0x20}};
    const auto& got = effect().received;
    ASSERT_EQ(got.size(), std::size(expected));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].deltaFrames, expected[i].frame);
        EXPECT_EQ(got[i].bytes[0], expected[i].status);
        EXPECT_EQ(got[i].bytes[1], expected[i].data1);
        EXPECT_EQ(got[i].bytes[2], expected[i].data2);
        EXPECT_EQ(got[i].block, got[0].block);
    }
}

// More messages than one block holds go as several blocks, still in frame
// order: controller points at the first frames and notes at every frame.
TEST_F(WrapTest, ABurstBeyondOneBlockKeepsFrameOrderAcrossItsBlocks)
{
    setup();
    constexpr int32 kQueues = 100, kPointFrames = 45, kFrames = 64;
    static_assert(kQueues * kPointFrames + kFrames > VST3Wrap::kInputSlots);
    host::ParameterChanges changes;
    int32 index;
    for (int32 q = 0; q < kQueues; ++q) {  // controllers 0..99: none the effect acts on
        IParamValueQueue* queue = changes.addParameterData(VST3Wrap::kControllerId + ParamID(q), index);
        for (int32 f = 0; f < kPointFrames; ++f) queue->addPoint(f, (f % 2) * 0.5, index);
    }
    host::EventList in;
    for (int32 f = 0; f < kFrames; ++f) {
        Event e = noteOn(60, 1, 0, f);
        in.addEvent(e);
    }
    auto& got = effect().received;
    got.reserve(size_t(kQueues * kPointFrames + kFrames));
    run(kFrames, &in, nullptr, &changes);
    ASSERT_EQ(got.size(), size_t(kQueues * kPointFrames + kFrames));
    EXPECT_GT(got.back().block, got.front().block);
    // At one frame the controllers come before the note.
    const auto place = [](const TestEffect::Received& r) { return std::pair(r.deltaFrames, r.bytes[0] == 0x90); };
    for (size_t i = 1; i < got.size(); ++i)
        ASSERT_LE(place(got[i - 1]), place(got[i])) << "message " << i << " at frame " << got[i].deltaFrames;
}

// A value set through the controller and the block's own events find the
// effect told the block's length and the call's mode (offline or real
// time) before any of them.
TEST_F(WrapTest, TheEffectKnowsTheBlocksLengthAndModeBeforeItsEvents)
{
    setup();
    run(64);
    wrap->setParamNormalized(VST3Wrap::kPitchBendId, 0.75);
    processMode = kOffline;
    host::EventList in = listOf({noteOn(60, 1, 0)});
    run(1, &in);
    const auto& got = effect().received;
    ASSERT_EQ(got.size(), 2u);
    for (const auto& r : got) {
        EXPECT_EQ(r.blockFrames, 1);
        EXPECT_TRUE(r.offline);
    }
}

TEST_F(WrapTest, EveryMidiVelocitySurvivesTheFloatRoundTrip)
{
    setup();
    host::EventList in;
    for (int v = 1; v < 128; ++v) {
        Event e = noteOn(60, float(v) / 127.0f, 0);
        in.addEvent(e);
    }
    run(64, &in);
    ASSERT_EQ(effect().received.size(), 127u);
    for (int v = 1; v < 128; ++v) EXPECT_EQ(effect().received[size_t(v - 1)].bytes[2], v);
}

TEST_F(WrapTest, OutputEventsConvertedAndKeptUntilAListIsGiven)
{
    setup();
    effect().sendPattern();  // sent outside process: queued
    run(64);                 // no output list: they wait
    host::EventList out;
    run(64, nullptr, &out);
    ASSERT_EQ(out.events.size(), 6u);
    const Event* e = out.events.data();
    EXPECT_EQ(e[0].type, Event::kNoteOnEvent);  // 90 3C 00 stays a note-on
    EXPECT_EQ(e[0].noteOn.velocity, 0.0f);
    EXPECT_EQ(e[1].type, Event::kLegacyMIDICCOutEvent);
    EXPECT_EQ(e[1].midiCCOut.controlNumber, 129);
    EXPECT_EQ(e[1].midiCCOut.channel, 3);
    EXPECT_EQ(e[1].midiCCOut.value, 0);
    EXPECT_EQ(e[1].midiCCOut.value2, 64);
    EXPECT_EQ(e[1].sampleOffset, 0);
    EXPECT_EQ(e[2].midiCCOut.controlNumber, 7);
    EXPECT_EQ(e[2].midiCCOut.value, 100);
    EXPECT_EQ(e[3].type, Event::kNoteOnEvent);
    EXPECT_EQ(e[3].noteOn.tuning, 25.0f);
    EXPECT_EQ(e[4].type, Event::kNoteOffEvent);
    ASSERT_EQ(e[5].type, Event::kDataEvent);  // sysex after the MIDI events
    ASSERT_EQ(e[5].data.size, 4u);
    // The host reads the bytes after process returned.
    EXPECT_EQ(std::vector<uint8>(e[5].data.bytes, e[5].data.bytes + 4), (std::vector<uint8>{0xF0, 0x7D, 0x01, 0xF7}));
    host::EventList next;
    run(64, nullptr, &next);
    EXPECT_TRUE(next.events.empty());
}

// Bends, controllers, pressure and program changes keep their frame like the
// notes around them, so the host sees them in the order the effect sent them.
TEST_F(WrapTest, OutputControllersKeepTheirFrameBetweenTheirNotes)
{
    setup();
    const int statuses[][3] = {{0x80, 60, 0}, {0xE1, 0x00, 0x50}, {0x91, 62, 100},
                               {0xB1, 7, 90}, {0xC1, 5, 0},       {0xD1, 40, 0}};
    for (const auto& bytes : statuses) {
        VstMidiEvent m{};
        m.type = kVstMidiType;
        m.byteSize = sizeof m;
        m.deltaFrames = 40;
        for (int i = 0; i < 3; ++i) m.midiData[i] = char(bytes[i]);
        sendFromEffect(effect(), reinterpret_cast<VstEvent*>(&m));
    }
    host::EventList out;
    run(64, nullptr, &out);
    ASSERT_EQ(out.events.size(), 6u);
    const Event* e = out.events.data();
    EXPECT_EQ(e[0].type, Event::kNoteOffEvent);
    EXPECT_EQ(e[1].midiCCOut.controlNumber, 129);
    EXPECT_EQ(e[2].type, Event::kNoteOnEvent);
    EXPECT_EQ(e[3].midiCCOut.controlNumber, 7);
    EXPECT_EQ(e[4].midiCCOut.controlNumber, 130);
    EXPECT_EQ(e[5].midiCCOut.controlNumber, 128);
    for (const Event& ev : out.events) EXPECT_EQ(ev.sampleOffset, 40) << ev.type;
}

// A note the effect sends on a key outside 0..127 never reaches the host;
// the notes around it do.
TEST_F(WrapTest, OutputNotesOutsideTheMidiKeysAreDropped)
{
    setup();
    std::vector<VstMidiEvent> midi;
    for (const auto& [status, key] : std::vector<std::pair<int, int>>{
             {0x90, 200}, {0x80, 255}, {0xA0, 128}, {0x90, 60}, {0x80, 127}}) {
        VstMidiEvent m{};
        m.type = kVstMidiType;
        m.byteSize = sizeof m;
        m.midiData[0] = char(status);
        m.midiData[1] = char(key);
        m.midiData[2] = 100;
        midi.push_back(m);
    }
    std::vector<VstTunedNoteEvent> tuned;
    for (int16_t pitch : {-1, 128, 0})
        tuned.push_back({kVstTunedNoteType, sizeof(VstTunedNoteEvent), 0, VstTunedNoteEvent::kNoteOnBit, 0, pitch,
                         0.0f, 0.5f, 0, -1});
    std::vector<VstEvent*> pointers;
    for (VstMidiEvent& m : midi) pointers.push_back(reinterpret_cast<VstEvent*>(&m));
    for (VstTunedNoteEvent& t : tuned) pointers.push_back(reinterpret_cast<VstEvent*>(&t));
    std::vector<char> block(sizeof(VstEvents) + pointers.size() * sizeof(VstEvent*));
    auto* events = reinterpret_cast<VstEvents*>(block.data());
    events->numEvents = int32_t(pointers.size());
    std::copy(pointers.begin(), pointers.end(), eventSlots(events));
    VST3Wrap::hostCallback(effect().getAeffect(), audioMasterProcessEvents, 0, 0, events, 0);

    host::EventList out;
    run(64, nullptr, &out);
    std::vector<int> keys;
    for (const Event& e : out.events) {
        ASSERT_TRUE(e.type == Event::kNoteOnEvent || e.type == Event::kNoteOffEvent) << e.type;
        keys.push_back(e.type == Event::kNoteOnEvent ? e.noteOn.pitch : e.noteOff.pitch);
    }
    EXPECT_EQ(keys, (std::vector<int>{60, 127, 0}));
}

TEST_F(WrapTest, TransportCopiesOnlyValidFields)
{
    setup();
    ProcessContext c{};
    c.state = ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid;
    c.sampleRate = 48000;
    c.tempo = 100;
    c.projectTimeMusic = 8;
    run(64, nullptr, nullptr, nullptr, &c);
    c.state = ProcessContext::kTempoValid | ProcessContext::kPlaying;
    c.tempo = 140;
    c.projectTimeMusic = 99;
    run(64, nullptr, nullptr, nullptr, &c);
    auto* info = reinterpret_cast<VstTimeInfo*>(
        VST3Wrap::hostCallback(effect().getAeffect(), audioMasterGetTime, 0, 0, nullptr, 0));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->flags, 1026);
    EXPECT_EQ(info->tempo, 140);
    EXPECT_EQ(info->ppqPos, 8);  // kept from the earlier block
}

TEST_F(WrapTest, FlushWithoutSamplesOrBuffersAppliesParametersWithoutAudio)
{
    setup();
    host::ParameterChanges changes;
    int32 index;
    changes.addParameterData(1, index)->addPoint(0, 0.25, index);
    run(0, nullptr, nullptr, &changes);
    EXPECT_EQ(effect().audioCalls, 0);
    EXPECT_FLOAT_EQ(effect().getParameter(1), 0.25f);

    ProcessData data{};
    data.numInputs = data.numOutputs = 1;  // buses announced, arrays missing
    data.numSamples = 64;
    changes.clear();
    changes.addParameterData(1, index)->addPoint(0, 0.75, index);
    data.inputParameterChanges = &changes;
    host::EventList in = listOf({noteOn(60, 1, 0)});
    data.inputEvents = &in;
    EXPECT_EQ(wrap->process(data), kResultOk);
    EXPECT_EQ(effect().audioCalls, 0);
    EXPECT_FLOAT_EQ(effect().getParameter(1), 0.75f);
    EXPECT_EQ(effect().received.size(), 1u);
    EXPECT_DOUBLE_EQ(wrap->getParamNormalized(1), 0.75);
}

TEST_F(WrapTest, UnusableLayoutsProcessNothing)
{
    setup();
    run(64, nullptr, nullptr, nullptr, nullptr, 6);  // six channels, no custom arrangements
    EXPECT_EQ(effect().audioCalls, 0);
    AudioBusBuffers bus[2] = {};
    ProcessData data{};
    data.numInputs = 1;
    data.numOutputs = 2;  // two outputs: parameters still apply
    data.inputs = bus;
    data.outputs = bus;
    host::ParameterChanges changes;
    int32 index;
    changes.addParameterData(1, index)->addPoint(0, 0.5, index);
    data.inputParameterChanges = &changes;
    wrap->process(data);
    EXPECT_FLOAT_EQ(effect().getParameter(1), 0.5f);
    EXPECT_EQ(effect().audioCalls, 0);
}

TEST_F(WrapTest, UnusualCallOrdersAnswerAndKeepTheState)
{
    // Process before any setup: the effect's own two channels are given, so
    // it runs; nothing crashes.
    EXPECT_EQ(run(64), kResultOk);
    EXPECT_EQ(wrap->setActive(1), kResultOk);
    EXPECT_EQ(wrap->setActive(1), kResultOk);
    EXPECT_EQ(wrap->setActive(0), kResultOk);
    EXPECT_EQ(wrap->setActive(0), kResultOk);
    int suspends = effect().suspends, resumes = effect().resumes;
    EXPECT_EQ(wrap->setProcessing(1), kResultOk);  // already processing: nothing
    EXPECT_EQ(wrap->setProcessing(0), kResultOk);
    EXPECT_EQ(wrap->setProcessing(0), kResultOk);
    EXPECT_EQ(wrap->setProcessing(1), kResultOk);
    EXPECT_EQ(wrap->setProcessing(1), kResultOk);
    // Only a request: the restart happens once, on the main thread.
    EXPECT_EQ(effect().suspends, suspends);
    effect().takeHostRequests();
    effect().takeHostRequests();
    EXPECT_EQ(effect().suspends, suspends + 1);
    EXPECT_EQ(effect().resumes, resumes + 1);
    EXPECT_EQ(wrap->canProcessSampleSize(kSample64), kResultOk);  // the effect declares double precision
    effect().getAeffect()->flags &= ~effFlagsCanDoubleReplacing;
    EXPECT_EQ(wrap->canProcessSampleSize(kSample64), kResultFalse);
    EXPECT_EQ(wrap->canProcessSampleSize(7), kResultFalse);
    // Mono, so the effect's second channel is missing: before setup, and in
    // a call longer than the set-up maximum (and than the scratch), the
    // effect still runs, in pieces when needed, and writes every sample of
    // the host's output.
    SpeakerArrangement mono = Speakers::kMono;
    wrap->setBusArrangements(&mono, 1, &mono, 1);
    struct Case {
        int32 setupFrames;  // 0: no setup yet
        int32 frames;
        int calls;
        int32 lastPiece;
    };
    for (const Case c : {Case{0, 64, 1, 64}, Case{32, 100, 1, 100}, Case{32, 600, 3, 88}}) {
        if (c.setupFrames > 0) setup(c.setupFrames);
        const int calls = effect().audioCalls;
        run(c.frames, nullptr, nullptr, nullptr, nullptr, 1);
        EXPECT_EQ(effect().audioCalls, calls + c.calls) << c.frames;
        EXPECT_EQ(effect().lastFrames, c.lastPiece) << c.frames;
        EXPECT_EQ(std::count(outBuf[0].begin(), outBuf[0].end(), 0.5f), c.frames) << c.frames;  // input 0.5 at gain 100 %
    }
    EXPECT_FALSE(effect().nullChannelSeen);
}

TEST_F(WrapTest, StateRoundTripAndBadStreamsKeepTheState)
{
    effect().setParameter(1, 0.25f);
    host::MemoryStream saved;
    ASSERT_EQ(wrap->getState(&saved), kResultOk);
    ASSERT_FALSE(saved.data.empty());
    effect().setParameter(1, 0.9f);

    std::vector<std::vector<char>> bad = {{},
                                          {'{'},
                                          std::vector<char>(saved.data.begin(), saved.data.begin() + 5),
                                          {'\x01', '\x02', '\xff'},
                                          {'Z', 'I', 'P', ' ', 'x'}};
    for (auto& bytes : bad) {
        host::MemoryStream stream(bytes);
        EXPECT_EQ(wrap->setState(&stream), kResultFalse);  // refused, and the host is told
        EXPECT_FLOAT_EQ(effect().getParameter(1), 0.9f);
    }
    EXPECT_EQ(wrap->setState(nullptr), kResultFalse);
    EXPECT_EQ(wrap->getState(nullptr), kInvalidArgument);

    saved.position = 0;
    EXPECT_EQ(wrap->setState(&saved), kResultOk);
    EXPECT_FLOAT_EQ(effect().getParameter(1), 0.25f);
}

namespace {
// A stream that reports a length but delivers fewer bytes, or cannot seek.
struct ShortStream : host::MemoryStream {
    bool canSeek = true;
    int64 claimed = 0;
    tresult seek(int64 pos, int32 mode, int64* result) override
    {
        if (!canSeek) return kNotImplemented;
        if (mode == kIBSeekEnd) {
            if (result) *result = claimed;
            return kResultOk;
        }
        return host::MemoryStream::seek(pos, mode, result);
    }
};
}  // namespace

TEST_F(WrapTest, SetStateHandsOnlyTheBytesRead)
{
    effect().setParameter(1, 0.25f);
    host::MemoryStream saved;
    wrap->getState(&saved);
    effect().setParameter(1, 0.9f);
    ShortStream s;
    s.data = saved.data;
    s.claimed = int64(saved.data.size()) + 100000;  // more than it has
    EXPECT_EQ(wrap->setState(&s), kResultOk);
    EXPECT_FLOAT_EQ(effect().getParameter(1), 0.25f);  // the real bytes were applied

    effect().setParameter(1, 0.9f);
    ShortStream noSeek;
    noSeek.data = saved.data;
    noSeek.canSeek = false;
    EXPECT_EQ(wrap->setState(&noSeek), kResultFalse);
    EXPECT_FLOAT_EQ(effect().getParameter(1), 0.9f);  // empty chunk: state kept
}

TEST_F(WrapTest, EveryStateOrProgramLoadRefreshesTheControllerAndTellsTheHost)
{
    setup();
    host::ParameterChanges changes;
    int32 index;
    changes.addParameterData(0, index)->addPoint(0, 1.0, index);  // bypass
    changes.addParameterData(1, index)->addPoint(0, 0.25, index);
    run(64, nullptr, nullptr, &changes);
    host::MemoryStream saved;
    ASSERT_EQ(wrap->getState(&saved), kResultOk);
    // Each load path, after the values moved on.
    const std::function<tresult()> loads[] = {
        [&] {
            host::MemoryStream copy(saved.data);
            return wrap->setState(&copy);
        },
        [&] {
            host::MemoryStream copy(saved.data);
            IEditController* controller = wrap;
            return controller->setState(&copy);
        },
        [&] {
            // The host gives the component state to the component, then to the controller.
            host::MemoryStream copy(saved.data), again(saved.data);
            IComponent* component = wrap;
            if (component->setState(&copy) != kResultOk) return tresult(kResultFalse);
            return wrap->setComponentState(&again);
        },
    };
    for (size_t k = 0; k < std::size(loads); ++k) {
        wrap->setParamNormalized(0, 0.0);
        wrap->setParamNormalized(1, 0.9);
        run(64, nullptr, nullptr, nullptr);
        handler.log.clear();
        ASSERT_EQ(loads[k](), kResultOk);
        EXPECT_DOUBLE_EQ(wrap->getParamNormalized(0), 1.0);
        EXPECT_NEAR(wrap->getParamNormalized(1), 0.25, 1e-6);
        // Nothing calls back into the host inside its own call: a host may
        // hold its locks across a load and take them again in
        // restartComponent. The restart waits for the idle step there.
        EXPECT_TRUE(handler.log.empty()) << "load " << k;
        effect().takeHostRequests();
        // A host writing automation would record edits as points on every
        // lane: a load is one restart of the values and no edit, the
        // program's included.
        for (const std::string& line : handler.log) EXPECT_EQ(line, "restartComponent 0x4") << "load " << k;
        const auto restarts = std::count(handler.log.begin(), handler.log.end(), "restartComponent 0x4");
        if (k < 2) {
            EXPECT_EQ(restarts, 1) << "load " << k;
        } else {
            EXPECT_GE(restarts, 1) << "load " << k;
        }
    }
    // A program change by the host: the values of the new program, not the
    // value the host set last.
    wrap->setParamNormalized(1, 0.9);
    handler.log.clear();
    wrap->setParamNormalized(VST3Wrap::kProgramId, 0.5);
    EXPECT_EQ(effect().getProgram(), 1);
    EXPECT_NEAR(wrap->getParamNormalized(1), effect().getParameter(1), 1e-6);
    EXPECT_NE(wrap->getParamNormalized(1), 0.9);
    EXPECT_TRUE(handler.log.empty());
    effect().takeHostRequests();
    ASSERT_FALSE(handler.log.empty());
    EXPECT_EQ(handler.log.back(), "restartComponent 0x4");
}

TEST_F(WrapTest, ARestartOrNewRateOnTheAudioThreadIsOnlyARequest)
{
    setup();
    // The host holds the state text while the audio thread restarts.
    void* lent = nullptr;
    int32_t size = effect().getChunk(&lent, false);
    ASSERT_GT(size, 0);
    const std::string before(static_cast<char*>(lent), size_t(size));
    int suspends = effect().suspends, resumes = effect().resumes;
    wrap->setProcessing(0);
    wrap->setProcessing(1);
    ProcessContext c{};
    c.sampleRate = 96000;
    run(64, nullptr, nullptr, nullptr, &c);
    run(64, nullptr, nullptr, nullptr, &c);
    EXPECT_EQ(effect().suspends, suspends);
    EXPECT_EQ(effect().resumes, resumes);
    EXPECT_EQ(effect().getSampleRate(), 48000.0f);
    // The main thread carries both out: one restart at the new rate.
    effect().takeHostRequests();
    EXPECT_EQ(effect().getSampleRate(), 96000.0f);
    EXPECT_EQ(effect().resumes, resumes + 1);
    EXPECT_EQ(std::string(static_cast<char*>(lent), size_t(size)), before);  // still readable
}

TEST_F(WrapTest, TrackNameAndLatency)
{
    host::AttributeList list;
    EXPECT_EQ(wrap->setChannelContextInfos(&list), kResultOk);
    list.setString("channel name", u"Tr\u00e4ck");
    EXPECT_EQ(wrap->setChannelContextInfos(&list), kResultOk);
    EXPECT_EQ(wrap->setChannelContextInfos(nullptr), kResultOk);
    EXPECT_EQ(wrap->getLatencySamples(), 0u);
    EXPECT_EQ(VST3Wrap::hostCallback(effect().getAeffect(), audioMasterIOChanged, 0, 0, nullptr, 0), 0);
    ASSERT_FALSE(handler.log.empty());
    EXPECT_EQ(handler.log.back(), "restartComponent 0x8");
}

TEST_F(WrapTest, ProcessLevelFollowsTheProcessMode)
{
    ProcessSetup s{kOffline, kSample32, 64, 48000};
    wrap->setupProcessing(s);
    EXPECT_EQ(VST3Wrap::hostCallback(effect().getAeffect(), audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0), 4);
    run(16);  // process mode realtime
    EXPECT_EQ(VST3Wrap::hostCallback(effect().getAeffect(), audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0), 2);
}

TEST_F(WrapTest, GainReductionIsOfferedOnlyWhileTheEffectReportsOne)
{
    void* obj = nullptr;
    EXPECT_EQ(wrap->queryInterface(IGainReductionInfo_iid.bytes, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    effect().gainReduction[0] = 0.5f;
    effect().gainReduction[1] = 0.25f;
    ASSERT_EQ(wrap->queryInterface(IGainReductionInfo_iid.bytes, &obj), kResultOk);
    auto* info = static_cast<IGainReductionInfo*>(obj);
    EXPECT_NEAR(info->getGainReductionValueInDb(), (20 * std::log10(0.5) + 20 * std::log10(0.25)) / 2, 1e-5);
    effect().gainReduction[1] = -1.0f;  // channel 1 has none: channel 0 alone
    EXPECT_NEAR(info->getGainReductionValueInDb(), 20 * std::log10(0.5), 1e-5);
    info->release();
}

// The rings take the largest burst the products send between two process
// calls; what they cannot take is counted, and the rest arrives whole.
TEST_F(WrapTest, FullEventRingsCountWhatTheyDrop)
{
    setup(64);
    for (int i = 0; i <= VST3Wrap::kSysexSlots; ++i) {
        char bytes[] = {char(0xF0), 0x7E, char(i % 128), char(0xF7)};
        sendSysex(effect(), bytes, 4);
    }
    for (int i = 0; i <= VST3Wrap::kEventSlots; ++i) sendController(effect(), 0, 1, i % 128);
    EXPECT_EQ(wrap->droppedSysexCount(), 1u);
    EXPECT_EQ(wrap->droppedEventCount(), 1u);
    host::EventList out;
    run(64, nullptr, &out);
    int sysex = 0, controllers = 0;
    for (const Event& e : out.events) {
        if (e.type == Event::kDataEvent) {
            EXPECT_EQ(e.data.bytes[2], sysex++ % 128);
        }
        if (e.type == Event::kLegacyMIDICCOutEvent) {
            EXPECT_EQ(e.midiCCOut.value, controllers++ % 128);
        }
    }
    EXPECT_EQ(sysex, VST3Wrap::kSysexSlots);
    EXPECT_EQ(controllers, VST3Wrap::kEventSlots);
}

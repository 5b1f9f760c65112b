// Both product bundles, through the binary interface only: from the very
// first block, process allocates nothing and waits for no lock, with notes,
// controllers and sysex, processing switched off and on, a new sample rate
// and a state load between blocks. (The client's MIDI port output is
// counted in-process, where a port can be opened: ClientAllocationTest.)

#include "tests/support/AudioThreadCounters.h"
#include "tests/tools/BundleFixture.h"

using namespace vst3;

namespace {

// A handler that only counts: the host side allocates nothing either.
class QuietHandler : public host::HostObject<IComponentHandler> {
public:
    tresult beginEdit(ParamID) override { return kResultOk; }
    tresult performEdit(ParamID, ParamValue) override { return kResultOk; }
    tresult endEdit(ParamID) override { return kResultOk; }
    tresult restartComponent(int32) override { return kResultOk; }

protected:
    const InterfaceId& interfaceId() const override { return IComponentHandler_iid; }
};

// The buffers and lists of every block, made before the first one.
struct Blocks {
    static constexpr int32 kFrames = 64;
    std::vector<std::vector<float>> channels;
    std::vector<std::vector<float*>> pointers;
    std::vector<AudioBusBuffers> ins, outs;
    host::EventList notes, nothing, out;
    host::ParameterChanges controllers, none;
    ProcessContext context{};
    uint8 sysex[6] = {0xF0, 0x7D, 0x01, 0x02, 0x03, 0xF7};

    void make(IComponent& component, IEditController& controller, IMidiMapping* mapping)
    {
        for (BusDirection dir : {kInput, kOutput}) {
            auto& buses = dir == kInput ? ins : outs;
            for (int32 i = 0; i < component.getBusCount(kAudio, dir); ++i) {
                BusInfo info{};
                component.getBusInfo(kAudio, dir, i, info);
                pointers.emplace_back();
                for (int32 c = 0; c < info.channelCount; ++c) {
                    channels.emplace_back(kFrames, 0.0f);
                    pointers.back().push_back(channels.back().data());
                }
                buses.emplace_back();
                buses.back().numChannels = info.channelCount;
            }
        }
        size_t next = 0;
        for (auto* buses : {&ins, &outs})
            for (AudioBusBuffers& bus : *buses) bus.channelBuffers32 = pointers[next++].data();
        for (int16 k = 0; k < 8; ++k) {
            Event on{}, off{};
            on.type = Event::kNoteOnEvent;
            on.sampleOffset = k;
            on.noteOn = {int16(k % 4), int16(60 + k), 0.0f, 0.8f, 0, -1};
            off.type = Event::kNoteOffEvent;
            off.sampleOffset = 32 + k;
            off.noteOff = {int16(k % 4), int16(60 + k), 0.0f, -1, 0.0f};
            notes.addEvent(on);
            notes.addEvent(off);
        }
        Event data{};
        data.type = Event::kDataEvent;
        data.data = {uint32(sizeof sysex), DataEvent::kMidiSysEx, sysex};
        notes.addEvent(data);
        out.events.reserve(1 << 16);
        // Controllers and pitch bend through the MIDI mapping, and the first
        // parameter of the plug-in's own.
        int32 index;
        for (CtrlNumber number : {CtrlNumber(1), CtrlNumber(7), CtrlNumber(64), CtrlNumber(kPitchBend)}) {
            ParamID id = 0;
            if (mapping && mapping->getMidiControllerAssignment(0, 0, number, id) == kResultOk)
                controllers.addParameterData(id, index)->addPoint(0, 0.3, index);
        }
        ParameterInfo first{};
        if (controller.getParameterInfo(1, first) == kResultOk)
            controllers.addParameterData(first.id, index)->addPoint(0, 0.5, index);
        context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid;
        context.sampleRate = 48000;
        context.tempo = 120;
    }

    ProcessData data(int32 block)
    {
        ProcessData d{};
        d.processMode = kRealtime;
        d.symbolicSampleSize = kSample32;
        d.numSamples = kFrames;
        d.numInputs = int32(ins.size());
        d.numOutputs = int32(outs.size());
        d.inputs = ins.data();
        d.outputs = outs.data();
        d.inputEvents = block % 10 == 0 ? &notes : &nothing;
        d.inputParameterChanges = block % 10 == 5 ? &controllers : &none;
        d.outputEvents = &out;
        d.processContext = &context;
        context.projectTimeSamples = int64(block) * kFrames;
        return d;
    }
};

class BundleAllocation : public ::testing::TestWithParam<BundleCase> {};

}  // namespace

TEST_P(BundleAllocation, ProcessAllocatesNothingAndWaitsForNoLock)
{
    if (!*GetParam().path) GTEST_SKIP() << "no such bundle in this build";
    LoadedBundle b;
    std::string error;
    ASSERT_TRUE(b.load(GetParam().path, error)) << error;
    host::PluginInstance& p = *b.plugin;
    QuietHandler handler;
    p.controller->setComponentHandler(&handler);
    ASSERT_TRUE(p.start(host::ProcessConfig{48000, Blocks::kFrames, false, 0}, error)) << error;
    std::vector<char> state;
    ASSERT_TRUE(p.saveState(state));
    Blocks blocks;
    blocks.make(*p.component, *p.controller, p.midiMapping());

    audiothread::reset();
    for (int32 block = 0; block < 300; ++block) {
        if (block == 150) {
            ASSERT_TRUE(p.loadState(state));  // on the main thread, between blocks
        }
        if (block == 100) blocks.context.sampleRate = 44100;
        blocks.out.clear();
        ProcessData data = blocks.data(block);
        audiothread::CountingScope audioThread;
        if (block == 50) {
            p.processor->setProcessing(0);  // hosts may call it on the audio thread
            p.processor->setProcessing(1);
        }
        p.processor->process(data);
    }
    EXPECT_EQ(audiothread::allocations.load(), 0);
    EXPECT_EQ(audiothread::blockingLocks.load(), 0);
    p.controller->setComponentHandler(&p.handler);
}

INSTANTIATE_TEST_SUITE_P(Bundles, BundleAllocation, ::testing::ValuesIn(productBundles()),
                         [](const auto& info) { return std::string(info.param.name); });

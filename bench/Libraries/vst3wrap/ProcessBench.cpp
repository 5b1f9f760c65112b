// Cost of one adapter process call (64 samples, stereo) with eight notes in
// and their tuned echoes out, three parameter changes and a transport context.

#include <benchmark/benchmark.h>

#include "Libraries/vst3wrap/VST3Wrap.h"
#include "tools/orvix-host/HostObjects.h"

static void AdapterProcessBlock(benchmark::State& state)
{
    // The adapter is created with new and ended with terminate and release at the end, not
    // deleted.
    auto* wrap = new VST3Wrap;
    host::HostApplication app;
    wrap->initialize(&app);
    // Realtime, 32-bit float samples, blocks of up to 64 samples, 48 kHz.
    ProcessSetup setup{kRealtime, kSample32, 64, 48000};
    wrap->setupProcessing(setup);
    wrap->setActive(1);
    std::vector<float> in[2], out[2];
    float* inPtr[2];
    float* outPtr[2];
    for (int c = 0; c < 2; ++c) {
        // Both input channels carry a constant 0.5.
        in[c].assign(64, 0.5f);
        out[c].assign(64, 0.0f);
        inPtr[c] = in[c].data();
        outPtr[c] = out[c].data();
    }
    AudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = outBus.numChannels = 2;
    inBus.channelBuffers32 = inPtr;
    outBus.channelBuffers32 = outPtr;
    host::EventList events, outEvents;
    // Room for 64 output events is reserved before timing.
    outEvents.events.reserve(64);
    for (int16 k = 0; k < 8; ++k) {
        Event e{};
        e.type = Event::kNoteOnEvent;
        // Notes 60 to 67 start every 8 samples (offsets 0 to 56) inside the 64-sample block.
        e.sampleOffset = k * 8;
        // In SDK field order: channel 0, the pitch, tuning 12.5, velocity 0.8, length 0 and note
        // id -1.
        e.noteOn = {0, int16(60 + k), 12.5f, 0.8f, 0, -1};
        events.addEvent(e);
    }
    host::ParameterChanges changes;
    int32 index;
    // Three changes, each with one point at offset 0: parameter 1, a controller parameter at
    // kControllerId + 7 and pitch bend.
    changes.addParameterData(1, index)->addPoint(0, 0.4, index);
    changes.addParameterData(VST3Wrap::kControllerId + 7, index)->addPoint(0, 0.3, index);
    changes.addParameterData(VST3Wrap::kPitchBendId, index)->addPoint(0, 0.7, index);
    ProcessContext context{};
    // Playing at a valid tempo of 120.
    context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid;
    context.sampleRate = 48000;
    context.tempo = 120;
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = 64;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputEvents = &events;
    data.outputEvents = &outEvents;
    data.inputParameterChanges = &changes;
    data.processContext = &context;
    for (auto _ : state) {
        // The same input events and changes are reused every call; only the output list is
        // emptied, so it does not accumulate.
        outEvents.clear();
        wrap->process(data);
        benchmark::DoNotOptimize(outPtr[0][63]);
    }
    wrap->terminate();
    wrap->release();
}
BENCHMARK(AdapterProcessBlock);

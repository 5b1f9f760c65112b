#pragma once
// One 32-bit process call of a VST3 processor over one input and one output
// bus of the same channels, as a host makes it.

#include "Platform/vst3/Processor.h"

struct ProcessCall {
    vst3::IEventList* in = nullptr;
    vst3::IEventList* out = nullptr;
    vst3::IParameterChanges* changes = nullptr;
    vst3::ProcessContext* context = nullptr;
    vst3::int32 channels = 2;
    vst3::int32 mode = vst3::kRealtime;
};

inline vst3::tresult processCall(vst3::IAudioProcessor& processor, float** inputs, float** outputs,
                                 vst3::int32 frames, const ProcessCall& call)
{
    using namespace vst3;
    AudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = outBus.numChannels = call.channels;
    inBus.channelBuffers32 = inputs;
    outBus.channelBuffers32 = outputs;
    ProcessData data{};
    data.processMode = call.mode;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputEvents = call.in;
    data.outputEvents = call.out;
    data.inputParameterChanges = call.changes;
    data.processContext = call.context;
    return processor.process(data);
}

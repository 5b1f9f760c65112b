#pragma once
// Small helpers for driving the preview synth in tests.

#include "master/engine/synth/PreviewSynth.h"

#include <cstdint>
#include <vector>

inline VstMidiEvent midiEvent(uint8_t status, uint8_t data1, uint8_t data2, int32_t delta = 0)
{
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = sizeof(VstMidiEvent);
    e.deltaFrames = delta;
    e.flags = 1;
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(data1);
    e.midiData[2] = static_cast<char>(data2);
    return e;
}

// Renders frames of mono output (both channels carry the same values).
inline std::vector<float> renderFrames(PreviewSynth& synth, int frames)
{
    std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
    float* outputs[2] = {left.data(), right.data()};
    synth.render(outputs, 2, frames);
    return left;
}

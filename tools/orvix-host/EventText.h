#pragma once
// VST3 events as text lines and as MIDI bytes, and MIDI bytes as events.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/vst3/Processor.h"

namespace host {

std::string describeEvent(const vst3::Event& e);

// The indexes of a block's events in the order of their sample offsets
// (events at one offset keep their order).
void inSampleOrder(const std::vector<vst3::Event>& events, std::vector<size_t>& order);

// One line of an events file: "p<plug-in> @<sample> <event>" and a line break.
std::string eventLine(size_t plugin, int64_t sample, const vst3::Event& e);

// The MIDI message of an output event (notes, poly pressure, legacy
// controller events, system exclusive); false for events MIDI cannot carry.
bool eventToMidi(const vst3::Event& e, std::vector<uint8_t>& bytes);

// A note, poly-pressure or system-exclusive message as an event; the event
// points at `bytes` for system exclusive. False for other messages.
bool midiToEvent(const std::vector<uint8_t>& bytes, int32_t sampleOffset, vst3::Event& e);

}  // namespace host

#pragma once
// Runs a chain of plug-ins in blocks: MIDI file and WAV input into the first,
// each plug-in's output events and audio into the next, and every plug-in's
// output events, edits and the last one's audio collected for writing.

#include <memory>
#include <string>
#include <vector>

#include "Platform/midifile/MidiFile.h"
#include "tools/orvix-host/PluginInstance.h"
#include "tools/orvix-host/Wav.h"

namespace host {

struct ChainPlugin {
    std::unique_ptr<PluginInstance> plugin;
    std::string stateIn, stateOut;
    std::vector<std::pair<ParamID, double>> sets;  // normalised values given before the run
};

struct TimedMessage {
    int64 sample;
    std::vector<uint8_t> bytes;
};

struct ChainResult {
    std::vector<std::string> eventLines;   // "p<k> @<sample> <event>"
    std::vector<TimedMessage> lastOutput;  // MIDI of the last plug-in
    Audio audio;                           // audio of the last plug-in
};

struct ChainSettings {
    ProcessConfig config;
    double tempo = 120;
    int64 frames = 0;
    std::vector<TimedMessage> midiInput;  // sorted by sample
    const Audio* audioInput = nullptr;
};

// MIDI input from a file's channel and system-exclusive messages, placed in
// samples through the file's tempo map.
std::vector<TimedMessage> messagesOf(const MidiFile& file, double sampleRate);

bool runChain(std::vector<ChainPlugin>& chain, const ChainSettings& settings, ChainResult& result, std::string& error);

}  // namespace host

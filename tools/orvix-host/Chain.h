#pragma once
// Runs a chain of plug-ins in blocks: MIDI file and WAV input into the first,
// each plug-in's output events and audio into the next. Plug-ins loaded
// beside the chain (those that only share the tuning library with it, such
// as a master) run every block on silence and no events. Every plug-in's
// output events and the chain's audio go to a sink as each block is made.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/midifile/MidiFile.h"
#include "tools/orvix-host/HostRunLoop.h"
#include "tools/orvix-host/PluginInstance.h"
#include "tools/orvix-host/Wav.h"

namespace host {

struct ChainPlugin {
    std::unique_ptr<PluginInstance> plugin;
    std::string stateOut;
    std::vector<std::pair<ParamID, double>> sets;  // normalised values given before the run
    bool beside = false;                           // loaded beside the chain, not in it
};

struct TimedMessage {
    int64 sample;
    std::vector<uint8_t> bytes;
};

// A controller, channel pressure or pitch bend message as the parameter
// change the plug-in's MIDI mapping assigns it (nothing when it maps none).
void messageChange(PluginInstance& p, const std::vector<uint8_t>& m, int32 offset, ParameterChanges& changes);

// Receives the run's output block by block; a false answer stops the run.
class ChainSink {
public:
    virtual ~ChainSink() = default;
    // Once, before the first block: the chain's audio channel count.
    virtual bool begin(int32 channels, std::string& error) = 0;
    // The output events of plug-in k (in command-line order) in the block
    // starting at `start`, read after its process call; `chainOutput` marks
    // the last plug-in of the chain, whose MIDI is the chain's.
    virtual bool events(size_t k, int64 start, const std::vector<Event>& list, bool chainOutput,
                        std::string& error) = 0;
    virtual bool audio(const float* const* channels, int32 frames, std::string& error) = 0;
    virtual void progress(int64 /*done*/, int64 /*total*/) {}
};

struct ChainSettings {
    ProcessConfig config;
    // The plug-ins' timers, on the run's simulated clock: between blocks the
    // clock moves to the next block's time, the due timers fire and the run
    // waits until each plug-in applied what it was handed. None: the
    // plug-ins keep their own timers.
    HostRunLoop* runLoop = nullptr;
    double tempo = 120;
    int64 frames = 0;
    std::vector<TimedMessage> midiInput;  // sorted by sample
    const Audio* audioInput = nullptr;
    // Called before each block with its first sample; false ends the run
    // there (as a successful run).
    std::function<bool(int64)> beforeBlock;
};

// MIDI input from a file's channel and system-exclusive messages, placed in
// samples through the file's tempo map.
std::vector<TimedMessage> messagesOf(const MidiFile& file, double sampleRate);

// False with a message when a plug-in refuses to start or the sink stops the
// run. Every plug-in has its --set values, and has applied them and its
// state, before the first block.
bool runChain(std::vector<ChainPlugin>& chain, const ChainSettings& settings, ChainSink& sink, std::string& error);

}  // namespace host

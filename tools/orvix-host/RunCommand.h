#pragma once
#include <string>
#include <vector>

#include "Platform/vst3/Base.h"

namespace host {

struct RunPluginOptions {
    std::string bundle;
    bool beside = false;  // loaded beside the chain: shares the tuning library only
    int classIndex = 0;
    std::string stateIn, stateOut;
    std::vector<std::pair<vst3::uint32, std::string>> sets;  // id and value text, read against the plug-in
};

struct RunOptions {
    double sampleRate = 48000;
    int blockSize = 256;
    double tempo = 120;
    double seconds = -1;  // -1: from the inputs
    bool offline = false;
    bool mono = false;
    bool untilStopped = false;  // in real time, until SIGINT or SIGTERM
    std::string midiIn, wavIn, eventsOut, midiOut, wavOut, editsOut;
    std::vector<RunPluginOptions> plugins;
};

// Loads the plug-ins, restores states, processes (streaming the outputs to
// temporary files), then renames the outputs into place and saves the
// states; on any failure no output is left behind. Returns the process exit
// code (0, or 1 with a one-line message on standard error).
int runPlugins(const RunOptions& options);

}  // namespace host

#pragma once
#include <string>
#include <vector>

#include "Platform/vst3/Base.h"

namespace host {

struct RunPluginOptions {
    std::string bundle;
    int classIndex = 0;
    std::string stateIn, stateOut;
    std::vector<std::pair<vst3::uint32, double>> sets;
};

struct RunOptions {
    double sampleRate = 48000;
    int blockSize = 256;
    double tempo = 120;
    double seconds = -1;  // -1: from the inputs
    bool offline = false;
    bool mono = false;
    std::string midiIn, wavIn, eventsOut, midiOut, wavOut, editsOut;
    std::vector<RunPluginOptions> plugins;
};

// Loads the chain, restores states, processes, writes the outputs and saves
// states. Returns the process exit code.
int runPlugins(const RunOptions& options);

}  // namespace host

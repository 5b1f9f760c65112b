#pragma once
#include <cstdio>
#include <string>

namespace host {

struct ListOptions {
    std::string bundle;
    int classIndex = -1;  // -1: every audio module class
    bool midiMap = false;
    bool allParameters = false;  // also the MIDI controller stand-ins
};

// Prints the factory, its classes and, for each audio module class, the
// buses, parameters (with steps and texts), units, program lists and
// optionally the MIDI controller mapping. Parameters that the MIDI mapping
// assigns controllers to (the stand-ins for pitch bend, aftertouch and CC)
// are counted on one line unless all are asked for. Returns the process
// exit code.
int listPlugin(const ListOptions& options, FILE* out);

}  // namespace host

#pragma once
// What the effect tells the VST3 adapter beyond the VST 2 calls (vendor
// specific host-callback codes), and the scope of a state chunk being
// applied, which a program notice reports.

#include <cstdint>

#include "Platform/vst2/VstRecords.h"

// Every idle step on the host's own thread: edits reported elsewhere (the
// edit worker, the audio thread) wait for it to reach the host.
constexpr int32_t kHostTurnCode = fourCharCode('t', 'u', 'r', 'n');
// The current program changed (value: the program; opt: 1 when a state
// chunk being applied set it).
constexpr int32_t kProgramChangeCode = fourCharCode('p', 'r', 'c', 'h');

// Raised on its thread while it lives: a state chunk is being applied.
class StateChunkScope {
public:
    StateChunkScope();
    ~StateChunkScope();
    StateChunkScope(const StateChunkScope&) = delete;
    StateChunkScope& operator=(const StateChunkScope&) = delete;
    static bool active();

private:
    bool outer;
};

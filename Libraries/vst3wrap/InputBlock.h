#pragma once
// The VST 2 events of one processing call: MIDI messages made from the
// host's notes and from the points of its MIDI-controller parameters, and
// its sysex messages, gathered with their frames and handed to the effect as
// one block in frame order. Made whole at construction: gathering and
// handing over allocate nothing (audio thread).

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/vst2/VstRecords.h"

class PlugBase;

class InputBlock {
public:
    // Where a message goes among those of its frame (then in the order added).
    // Values set before the call come first; controllers come before the
    // notes they shape, and a pitch bend after them: an instrument may reset
    // a channel's bend at its note-on.
    enum class Rank : int32_t { Earlier, Controller, Note, PitchBend };

    InputBlock(PlugBase& effect, int32_t capacity);

    // The messages the block takes before it is full.
    int32_t room() const { return int32_t(slots.size()) - count; }
    // A burst beyond the capacity goes to the effect as a block of its own:
    // the caller keeps frame order across blocks by gathering runs of frames
    // that fit.
    void addMidi(const VstMidiEvent& event, Rank rank);
    // Placed among the notes of its frame (the record's own frame is 0). The
    // bytes stay the host's: they must live until deliver.
    void addSysex(const VstMidiSysexEvent& event, int32_t frame);
    // Hands what was gathered to the effect's processEvents as one block
    // (none when empty), and empties.
    void deliver();

private:
    struct Slot {
        int32_t frame;
        Rank rank;
        int32_t order;
        union {
            VstMidiEvent midi;
            VstMidiSysexEvent sysex;
        };
    };
    Slot& next(int32_t frame, Rank rank);

    PlugBase& effect;
    std::vector<Slot> slots;
    std::vector<Slot*> sorted;
    std::unique_ptr<char[]> blockBytes;  // a VstEvents header with room for every slot
    int32_t count = 0;
};

#pragma once
// The packed MIDI words of macros and of the scale selection.
//
// Control word (a macro's midiCC, the scale selection's word): bits 0-6 the
// key range start (a controller control's controller), bits 8-14 its end,
// bits 16-22 channel + 1 (0 any), bit 23 use the lowest held key, bits 24-30
// the offset of the key that maps to zero, bit 31 map the range start to 0.
//
// Step-control word (stepCC): step up (data 1, data 2) in bits 24-31 and
// 16-23 (bit 23 set: none), step down in bits 8-15 and 0-7 (bit 7 set: none).

#include "master/model/Macro.h"

#include <algorithm>
#include <cstdint>

namespace rareri {

struct MidiControl {
    int start;
    int end;
    int channel;  // -1: any
    bool lowestHeld;
    int zeroOffset;
    bool startAtZero;

    bool matches(int key, int onChannel) const
    {
        return (channel == -1 || channel == onChannel) && key >= start && key <= end;
    }
};

inline MidiControl unpackMidiControl(int32_t word)
{
    const auto w = static_cast<uint32_t>(word);
    MidiControl c{};
    c.start = static_cast<int>(w & 0x7F);
    c.end = std::max(c.start, static_cast<int>(w >> 8 & 0x7F));
    c.channel = static_cast<int>(w >> 16 & 0x7F) - 1;
    c.lowestHeld = (w >> 23 & 1u) != 0;
    c.zeroOffset = std::min(static_cast<int>(w >> 24 & 0x7F), c.end - c.start);
    c.startAtZero = (w >> 31) != 0;
    return c;
}

// A note-range word as it is stored: its fields as unpackMidiControl reads
// them packed again (the end at least the start, the zero key within the
// range), with the lowest-held and start-at-zero bits kept. Menus then show
// the range the word plays.
inline int32_t normalisedNoteRange(int32_t word)
{
    const MidiControl c = unpackMidiControl(word);
    const auto w = static_cast<uint32_t>(word);
    const uint32_t packed = static_cast<uint32_t>(c.start) | static_cast<uint32_t>(c.end) << 8 | (w & 0x7F0000u) |
                            static_cast<uint32_t>(c.zeroOffset) << 24 | (w & 0x80800000u);
    return static_cast<int32_t>(packed);
}

inline bool isSteppingMacro(int32_t type)
{
    return type == kMacroTypeSwitch || type == kMacroTypeTranspose || type == kMacroTypeRefFreqStep;
}

inline bool stepUpAssigned(int32_t word) { return (word & (1 << 23)) == 0; }
inline bool stepDownAssigned(int32_t word) { return (word & (1 << 7)) == 0; }
inline int stepUpPair(int32_t word) { return static_cast<int>(static_cast<uint32_t>(word) >> 16); }
inline int stepDownPair(int32_t word) { return word & 0xFFFF; }

// The step word uses the controller in one of its assigned pairs.
inline bool stepWordUsesController(int32_t word, int32_t controller)
{
    return (stepUpAssigned(word) && ((word >> 24) & 0xFF) == controller) ||
           (stepDownAssigned(word) && ((word >> 8) & 0xFF) == controller);
}

}  // namespace rareri
